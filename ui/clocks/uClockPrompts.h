#pragma once

#include "ui/core/uUserPrompts.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

// Every question and message the clock windows put to the user, with the clock files' dialogs
// and the one line of text they ask for.
class IClockPrompts : public IUserPrompts
{
public:
    virtual void Warning(QWidget *Parent, const QString &Text) = 0;
    // Empty when cancelled.
    virtual QString OpenFile(QWidget *Parent, const QString &Caption, const QString &Folder) = 0;
    virtual QString SaveFile(QWidget *Parent, const QString &Caption, const QString &Proposed) = 0;
    // A line of text ("Kopia audycji"); nothing when cancelled.
    virtual std::optional<QString> AskText(QWidget *Parent, const QString &Caption, const QString &Label,
                                           const QString &Text) = 0;
};

// The prompts in use: message boxes and file dialogs unless a test installed its own.
IClockPrompts &ClockPrompts();
void SetClockPrompts(std::shared_ptr<IClockPrompts> Prompts);
