#pragma once

#include <QString>

// The program folder: the executable's folder unless SetAppHome (from --home DIR) or the
// environment variable ROTAPLANNER_HOME names another. AppFilePath(Name) is that folder
// followed by Name; every relative file and folder of the program is resolved with it.
QString AppFilePath(const QString &Name = QString());
void SetAppHome(const QString &Dir);
