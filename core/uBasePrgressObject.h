#pragma once

#include <QString>
#include <functional>

// Base of long operations (generation, synchronisation): reports progress through three event
// slots that the progress window (or the command line) fills, and stops when asked.
// Engine code never pumps events itself; the handler behind OnInfo/OnStep does.
class TBasePrgressObject
{
public:
    using TInfoEvent = std::function<void(TBasePrgressObject *Sender, const QString &Info, bool &Cancel)>;
    using TStepEvent = std::function<void(TBasePrgressObject *Sender)>;
    using TSetMaxEvent = std::function<void(TBasePrgressObject *Sender, int Max)>;

    virtual ~TBasePrgressObject() = default;
    virtual void Cancel() {}

    TInfoEvent OnInfo;
    TStepEvent OnStep;
    TSetMaxEvent OnSetMax;

    void DoInfo(const QString &Info, bool &Cancel)
    {
        if (OnInfo)
            OnInfo(this, Info, Cancel);
    }
    void DoStep()
    {
        if (OnStep)
            OnStep(this);
    }
    void DoSetMax(int Max)
    {
        if (OnSetMax)
            OnSetMax(this, Max);
    }
};
