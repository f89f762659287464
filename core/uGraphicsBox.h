#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The program's settings stores. Every module opens them through these factories so that
// all of them see the same keys: the root with its groups ("Paths", "MainWnd", "ImportOpt",
// "SongsView/Grid", window placements) and, beside it, the database server's own store.
// A QSettings object belongs to the thread that opened it; open one per use.

// "Rotaplanner3": the name of the settings root (on Windows "Software\Rotaplanner3").
QString RegistryRootName();
std::unique_ptr<QSettings> OpenRegistryRoot();
// The root name followed directly by "DBServer": a store beside the root holding "Port".
std::unique_ptr<QSettings> OpenDBServerRegistry();
