#pragma once

#include "DemoCliFixture.h"

#include "RealSongsModule.h"
#include "core/uArUtils.h"
#include "core/uTDateTime.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <optional>

// Runs rotaplanner-cli as a child the test can stop at a chosen moment, and finds and checks
// the database server that child started. Linux only: the server is found through /proc.
class TServerProcessFixture : public TDemoCliFixture
{
protected:
    void SetUp() override
    {
        TDemoCliFixture::SetUp();
#ifndef Q_OS_LINUX
        GTEST_SKIP() << "the server is found through /proc";
#endif
        if (RealServerExecutable().isEmpty())
            GTEST_SKIP() << "RotaplannerDB is not built";
        FConfig = ChildConfigFolder();
    }

    void TearDown() override
    {
        if (FChild.state() != QProcess::NotRunning) {
            FChild.kill();
            FChild.waitForFinished(10000);
        }
        // A server the test could not stop through its program must not outlive the test.
        for (const qint64 Pid : ServerPids())
            ::kill(pid_t(Pid), SIGKILL);
        TDemoCliFixture::TearDown();
    }

    // Starts "rotaplanner-cli Args --home <program folder>" without waiting for it.
    void StartCli(QStringList Args, const QString &WorkingFolder = QString(), const QString &HomeArg = QString())
    {
        StartProgram(QStringLiteral("rotaplanner-cli"), std::move(Args), WorkingFolder, HomeArg);
    }

    // The same for the windowed program, on the offscreen platform.
    void StartWindow()
    {
        StartProgram(QStringLiteral("rotaplanner"), {});
    }

    void StartProgram(const QString &Program, QStringList Args, const QString &WorkingFolder = QString(),
                      const QString &HomeArg = QString())
    {
        Args << QStringLiteral("--home") << (HomeArg.isEmpty() ? Home() : HomeArg);
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), FConfig);
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.remove(QStringLiteral("ROTAPLANNER_HOME"));
        FChild.setProcessEnvironment(Env);
        FChild.setWorkingDirectory(WorkingFolder.isEmpty() ? Home() : WorkingFolder);
        FChild.setProgram(BuiltExecutableDir() + u'/' + Program);
        FChild.setArguments(Args);
        FChild.start();
        ASSERT_TRUE(FChild.waitForStarted(10000));
    }

    // Exit code of the started child, -1 when it crashed or was killed.
    int WaitCli()
    {
        if (!FChild.waitForFinished(600000) || FChild.exitStatus() != QProcess::NormalExit)
            return -1;
        Out = QString::fromUtf8(FChild.readAllStandardOutput());
        Err = QString::fromUtf8(FChild.readAllStandardError());
        return FChild.exitCode();
    }

    // A child that has already ended has no process id any more: kill(0) would signal the
    // whole process group, this test among it.
    void SignalCli(int Signal)
    {
        if (const qint64 Pid = FChild.processId(); Pid > 0)
            ::kill(pid_t(Pid), Signal);
    }
    // Whether the child has ended; looks at the process, which a plain state query does not.
    bool CliEnded()
    {
        return FChild.state() == QProcess::NotRunning || FChild.waitForFinished(0);
    }

    // Running (not yet reaped or zombie) servers serving Folder + "/DB".
    static QList<qint64> ServerPids(const QString &Folder)
    {
        QList<qint64> Pids;
        const QByteArray Db = QDir::cleanPath(Folder + QStringLiteral("/DB")).toLocal8Bit();
        for (const QString &Entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool Number = false;
            const qint64 Pid = Entry.toLongLong(&Number);
            if (!Number)
                continue;
            const QList<QByteArray> Args = ReadFileBytes(QStringLiteral("/proc/%1/cmdline").arg(Pid)).split('\0');
            if (Args.isEmpty() || !Args.first().endsWith("RotaplannerDB") || !Args.contains(Db))
                continue;
            // A zombie has ended; it only waits for whoever adopted it to notice.
            const QByteArray Stat = ReadFileBytes(QStringLiteral("/proc/%1/stat").arg(Pid));
            const qsizetype Close = Stat.lastIndexOf(')');
            if (Close >= 0 && Stat.mid(Close + 2, 1) == "Z")
                continue;
            Pids.append(Pid);
        }
        return Pids;
    }
    QList<qint64> ServerPids() const
    {
        return ServerPids(Home());
    }

    // Song rows of the day's history file (blank rows and empty positions carry no play).
    static int HistorySongRows(TDateTime Day)
    {
        const QByteArray Text = ReadFileBytes(DayFileName(TDayFileKind::History, Day));
        return int(Text.count("Blank=\"0\""));
    }

    // Song plays the server holds for each day, read after every child has ended.
    static QList<int> ServerSongPlays(const QList<TDateTime> &Days, quint16 Port)
    {
        QList<int> Counts;
        auto Module = StartLoadedSongsModule(Port);
        if (!Module->IsLoaded())
            return Counts;
        for (const TDateTime Day : Days) {
            const auto Data = Module->SyncRequest(QStringLiteral("getSongsPlayStats"),
                                                  QJsonObject{{QStringLiteral("played"), true},
                                                              {QStringLiteral("from"), Day},
                                                              {QStringLiteral("to"), Day + 1 - 1e-9}});
            int Count = 0;
            if (Data)
                for (const QJsonValue &Song : Data->toArray())
                    Count += Song.toObject().value(QStringLiteral("count")).toInt();
            Counts.append(Count);
        }
        return Counts;
    }

    QProcess FChild;
    QString FConfig;
};
