#pragma once

#include "TestEnv.h"

#include "clocks/uClockModel.h"
#include "ui/clocks/uClockPrompts.h"

#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class TTimerForm;

// Answers the clock windows' questions as planned and records what they said.
class TRecordingPrompts : public IClockPrompts
{
public:
    bool Ask(QWidget *, const QString &Text) override
    {
        Asked << Text;
        return Answer;
    }
    void Error(QWidget *, const QString &Text) override { Errors << Text; }
    void Warning(QWidget *, const QString &Text) override { Warnings << Text; }
    QString OpenFile(QWidget *, const QString &, const QString &) override { return OpenPath; }
    QString SaveFile(QWidget *, const QString &, const QString &Proposed) override
    {
        Proposals << Proposed;
        return SavePath;
    }
    std::optional<QString> AskText(QWidget *, const QString &, const QString &, const QString &) override
    {
        return TextAnswer;
    }

    bool Answer = true;
    QString OpenPath;
    QString SavePath;
    std::optional<QString> TextAnswer;
    QStringList Asked;
    QStringList Errors;
    QStringList Warnings;
    QStringList Proposals;
};

// A program folder with the definition and broadcast fixtures loaded, option names for the
// characteristics and the recording prompts installed.
class TClockWindowsTest : public TTestEnv
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Answer on the next modal widget once the current call opens it.
    static void WhenModal(std::function<void(QWidget *Modal)> Answer);
    // Drags the right-hand list's row Name onto the clock view at Pos (viewport coordinates).
    static void DragToClock(TTimerForm &Form, const QString &Name, QPoint Pos);
    // The point of the clock view that drops on row Row (above it with Above).
    static QPoint RowPoint(TTimerForm &Form, int Row, bool Above = false);
    static QPoint EmptyPoint(TTimerForm &Form);
    // Opens the cell's editor and clicks it; Answer fills the dialog that opens.
    static void EditCellWithDialog(TTimerForm &Form, int Row, TClockColumn Column,
                                   std::function<void(QWidget *)> Answer);

    std::shared_ptr<TRecordingPrompts> Prompts;
};
