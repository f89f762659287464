#pragma once

#include <QString>

// The program folder when neither --home nor ROTAPLANNER_HOME names one. ExeDir is the
// executable's folder: a build or an unpacked copy keeps its data beside itself, but an installed
// program (ExeDir a "bin" folder whose sibling "share/rotaplanner" exists) shares its folder with
// the whole system and keeps the data in DataHome/Rotaplanner. DataHome is the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share).
QString DefaultAppHome(const QString &ExeDir, const QString &DataHome);
