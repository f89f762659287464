#pragma once

#include "TestEnv.h"

#include "core/uFileUtils.h"
#include "core/uMsgLog.h"

#include <QFile>
#include <QStringList>

// A program folder with the log captured: LogLines() gives the lines logged since SetUp, and
// Alerts() the texts that would have been shown in an error dialog (so a warning or an error
// can be told from an alert, which the log line itself does not show).
class TRuleFilesTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        FlushLog();
        QFile::remove(HomeFile(QStringLiteral("rotaplanner.log")));
        SetAlertHandler([this](const QString &Text) { FAlerts << Text; });
    }

    void TearDown() override
    {
        SetAlertHandler({});
        FlushLog();  // while this test's folder still exists
        TTestEnv::TearDown();
    }

    QStringList LogLines()
    {
        FlushLog();
        const QString Text = FromCp1250(ReadFileBytes(HomeFile(QStringLiteral("rotaplanner.log"))));
        return Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // True when exactly one logged line carries Source and ends with Text.
    bool Logged(const QString &Source, const QString &Text)
    {
        const QString Tail = QStringLiteral(" %1 : %2").arg(Source, Text);
        int Hits = 0;
        for (const QString &Line : LogLines())
            Hits += Line.endsWith(Tail) ? 1 : 0;
        return Hits == 1;
    }

    const QStringList &Alerts() const { return FAlerts; }

    void CopyFixture(const QString &Fixture, const QString &Name)
    {
        WriteFileBytes(HomeFile(Name), FixtureBytes(Fixture));
    }
    static QByteArray FixtureBytes(const QString &Fixture)
    {
        return ReadFileBytes(TestDataPath(QStringLiteral("rules/") + Fixture));
    }
    void WriteText(const QString &Name, const QString &Text)
    {
        WriteFileBytes(HomeFile(Name), ToCp1250(Text));
    }
    QByteArray HomeBytes(const QString &Name) const { return ReadFileBytes(HomeFile(Name)); }

private:
    QStringList FAlerts;
};
