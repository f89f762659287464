#pragma once

#include "generation/uRandTimer.h"
#include "playlists/uDayModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QRadioButton;

// The questions of day work as message boxes over Parent, the song choice through the song
// picker and the MIX offer before acceptance through the main window's save dialog.
class TWindowDayDialogs : public IDayDialogs
{
public:
    using TDayMixExport = std::function<bool(TResultModel &Playlist, TDateTime Day)>;

    explicit TWindowDayDialogs(QWidget *Parent) : FParent(Parent) {}
    void SetDayMixExport(TDayMixExport Export) { FDayMixExport = std::move(Export); }

    bool AskYesNo(TDialogKind Kind, const QString &Text) override;
    void ShowMessage(TDialogKind Kind, const QString &Text) override;
    std::optional<int> PickSong(const TBaseClockObject *Item, const TPickPlace &Place) override;
    bool AskOkCancel(const QString &Text) override;
    bool ExportDayMix(TResultModel &Playlist, TDateTime Day) override;
    bool AskStepBackAccepted(const QString &Text) override;

private:
    QWidget *FParent;
    TDayMixExport FDayMixExport;
};

// "Błąd losowania": a position found no song; stop or go on with an empty position. Closes
// only with "OK".
class TPutEmtyRandItemQuestionDlg : public QDialog
{
    Q_OBJECT

public:
    TPutEmtyRandItemQuestionDlg(const QString &Message, TRandErrorAction Preselected, QWidget *Parent = nullptr);
    TRandErrorAction Answer() const;
    bool DontAskAgain() const;
    void reject() override {}

    QRadioButton *rbStop = nullptr;
    QRadioButton *rbContinue = nullptr;
    QCheckBox *chbDontAsk = nullptr;
};

// A generation's questions as dialogs over Parent. The generation may run on a worker thread:
// the questions are then asked on the GUI thread while the worker waits for the answer.
class TWindowGenerationQuestions : public IGenerationQuestions
{
public:
    explicit TWindowGenerationQuestions(QWidget *Parent) : FParent(Parent) {}
    TRandErrorAction AskEmptyDraw(const QString &Message, TRandErrorAction Preselected, bool &DontAskAgain) override;
    bool AskRestrictedLabel(const QString &Message) override;

private:
    QWidget *FParent;
};
