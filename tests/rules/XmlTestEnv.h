#pragma once

#include "TestEnv.h"

#include "core/uFileUtils.h"
#include "core/uMsgLog.h"

#include <QFile>
#include <QStringList>

// A program folder whose log is captured: LoggedLines() gives the lines logged since SetUp and
// Alerts() the texts that would have reached an error dialog.
class TXmlFilesTest : public TTestEnv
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
        FlushLog(); // while the program folder still exists
        SetAlertHandler({});
        TTestEnv::TearDown();
    }

    QStringList LoggedLines()
    {
        FlushLog();
        const QString Text = FromCp1250(ReadFileBytes(HomeFile(QStringLiteral("rotaplanner.log"))));
        return Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Number of logged lines of Source that end with Text.
    int LogCount(const QString &Source, const QString &Text)
    {
        const QString Tail = QStringLiteral(" %1 : %2").arg(Source, Text);
        int Hits = 0;
        for (const QString &Line : LoggedLines())
            Hits += Line.endsWith(Tail) ? 1 : 0;
        return Hits;
    }
    const QStringList &Alerts() const { return FAlerts; }

    static QByteArray Fixture(const QString &Name)
    {
        return ReadFileBytes(TestDataPath(QStringLiteral("rules/") + Name));
    }

private:
    QStringList FAlerts;
};
