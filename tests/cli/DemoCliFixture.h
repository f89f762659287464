#pragma once

#include "TestEnv.h"

#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

// Runs the built rotaplanner-cli on the test's program folder. The child cannot see this
// process's redirected settings, so it gets a settings folder of its own (XDG_CONFIG_HOME) that
// holds the database server's port: a free one per test, so parallel tests never share a server.
class TDemoCliFixture : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        ASSERT_TRUE(FChildConfig.isValid());
        Port = FreeTcpPort();
        ASSERT_NE(Port, 0);
        QSettings ServerKey(FChildConfig.filePath(QStringLiteral("Rotaplanner3DBServer.conf")), QSettings::IniFormat);
        ServerKey.setValue(QStringLiteral("Port"), Port);
        ServerKey.sync();
        // The in-process checks start their own server: on the same port, never at the same time.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Rotaplanner3DBServer"))
            .setValue(QStringLiteral("Port"), Port);
    }

    // Exit status of "rotaplanner-cli Args --home <program folder>"; -1 when it crashed.
    int RunCli(QStringList Args, const QString &HomeDir = QString())
    {
        Args << QStringLiteral("--home") << (HomeDir.isEmpty() ? Home() : HomeDir);
        QProcess P;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), FChildConfig.path());
        Env.remove(QStringLiteral("ROTAPLANNER_HOME"));
        P.setProcessEnvironment(Env);
        P.setProgram(BuiltExecutableDir() + QStringLiteral("/rotaplanner-cli"));
        P.setArguments(Args);
        P.start();
        if (!P.waitForFinished(-1) || P.exitStatus() != QProcess::NormalExit)
            return -1;
        Out = QString::fromUtf8(P.readAllStandardOutput());
        Err = QString::fromUtf8(P.readAllStandardError());
        return P.exitCode();
    }

    quint16 Port = 0;
    QString Out;
    QString Err;

private:
    QTemporaryDir FChildConfig;
};
