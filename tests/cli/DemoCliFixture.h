#pragma once

#include "TestEnv.h"

#include "core/uArUtils.h"
#include "core/uTDateTime.h"

#include <QDate>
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
        return RunBuiltProgram(QStringLiteral("rotaplanner-cli"), Args, FChildConfig.path(), Out, Err);
    }

    // The demonstration station (songs, rules, clocks) in the program folder, the same for a
    // given size in every test.
    void BuildStation(int Songs)
    {
        ASSERT_EQ(RunCli({QStringLiteral("demo"), QStringLiteral("--songs"), QString::number(Songs),
                          QStringLiteral("--seed"), QStringLiteral("3")}),
                  0)
            << Err.toStdString();
    }
    static QString DateArg(const QDate &Date) { return Date.toString(QStringLiteral("yyyy-MM-dd")); }
    static QString DayFile(TDayFileKind Kind, const QDate &Date) { return DayFileName(Kind, EncodeDate(Date)); }

    QString ChildConfigFolder() const { return FChildConfig.path(); }
    // The server port the child has stored (it may have moved off a taken one).
    int ChildPort() const
    {
        return QSettings(FChildConfig.filePath(QStringLiteral("Rotaplanner3DBServer.conf")), QSettings::IniFormat)
            .value(QStringLiteral("Port"))
            .toInt();
    }

    quint16 Port = 0;
    QString Out;
    QString Err;

private:
    QTemporaryDir FChildConfig;
};
