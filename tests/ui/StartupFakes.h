/*
 * Recording fakes for the start-up sequence: callables, progress steps and operation names are
 * appended to one TStartupTrace, so their order can be compared as a single list. The fakes and
 * callables refer to that trace without copying it, so it must outlive them and stay at its
 * address. Error texts and event pumps are kept outside it.
 */
#pragma once

#include "startup/uModuleSequence.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"

#include <QFile>
#include <QStringList>
#include <memory>

// Records what the start-up sequence does, in one trace, so tests compare whole orders.
struct TStartupTrace
{
    QStringList Events;

    // The event is written when the returned callable runs, not when Record is called.
    std::function<void()> Record(const QString &Event)
    {
        return [this, Event] { Events << Event; };
    }
    std::function<void()> Fail(const QString &Event, const QString &Error)
    {
        return [this, Event, Error] {
            Events << Event;
            throw EArError(Error);
        };
    }
};

class TRecordingProgress : public IStartupProgress
{
public:
    explicit TRecordingProgress(TStartupTrace &Trace) : FTrace(Trace) {}
    void StepBy(int Delta, const QString &Info) override
    {
        FTrace.Events << QStringLiteral("step %1 %2").arg(Delta).arg(Info);
    }
    void ProcessEvents() override { ++EventPumps; }
    int EventPumps = 0;

private:
    TStartupTrace &FTrace;
};

class TRecordingUi : public IStartupUi
{
public:
    explicit TRecordingUi(TStartupTrace &Trace) : Progress(Trace), FTrace(Trace) {}
    void RunWithProgress(const QString &Operation, const TWork &Work) override
    {
        // Written before Work runs, so the operation's name precedes its steps.
        FTrace.Events << QStringLiteral("progress ") + Operation;
        Work(Progress);
    }
    void ShowError(const QString &Text) override { Errors << Text; }

    TRecordingProgress Progress;
    QStringList Errors;

private:
    TStartupTrace &FTrace;
};

// The log lines of the test's program folder, without their date and time.
inline QStringList LogLines()
{
    QFile F(AppFilePath(QStringLiteral("rotaplanner.log")));
    if (!F.open(QIODevice::ReadOnly))
        return {};
    QStringList Lines;
    const QStringList Raw = FromCp1250(F.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Drops the first two space-separated fields: "a b c d" gives "c d".
    for (const QString &Line : Raw)
        Lines << Line.section(QLatin1Char(' '), 2);
    return Lines;
}
