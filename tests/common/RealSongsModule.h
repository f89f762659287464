#pragma once

#include "TestEnv.h"

#include "db/uDBSongsModule.h"

#include <QFileInfo>

#include <memory>

// The database server built beside the tests; empty when it was not built (the test then skips).
inline QString RealServerExecutable()
{
    const QString Path = BuiltExecutableDir() + QStringLiteral("/RotaplannerDB");
    return QFileInfo::exists(Path) ? Path : QString();
}

// A songs module with its own real server on Port, its library load waited for (twenty seconds
// at most; the caller checks IsLoaded).
inline std::unique_ptr<TDBSongsModule> StartLoadedSongsModule(quint16 Port)
{
    auto Module = std::make_unique<TDBSongsModule>();
    Module->Client().WritePort(Port);
    Module->Client().SetServerExecutable(RealServerExecutable());
    Module->StartAndLoad();
    WaitFor([&Module] { return Module->IsLoaded(); }, 20000);
    return Module;
}
