#pragma once

#include "core/uIntegerList.h"

#include <QDialog>
#include <QEvent>
#include <exception>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TBasePrgressObject;

// The modal "Postęp" window. Its work runs on the main thread inside the window's own modal
// loop, started by a posted event once the window is shown; the work keeps the window alive by
// pumping events through StepBy and the attached progress object's events.
class TProgressForm : public QDialog
{
    Q_OBJECT

public:
    // Posted to itself when shown; handling it runs the work.
    static constexpr QEvent::Type WM_STARTWORK = QEvent::Type(QEvent::User + 4001);

    using TExecuteEvent = std::function<void()>;
    using TFormEvent = std::function<void(TProgressForm *Sender)>;
    using TExecuteListEvent = std::function<void(TProgressForm *Sender, TIntegerList &List)>;

    explicit TProgressForm(QWidget *Parent = nullptr);
    ~TProgressForm() override;

    // The work: the first assigned of the three runs.
    TExecuteEvent OnExecute;
    TFormEvent OnExecuteProc;
    TExecuteListEvent OnExecuteList;
    TFormEvent OnAfterExecute;
    TFormEvent OnCancel;

    // Shows the window modally and runs the work; true when it closed with OK. An exception of
    // the work ends the modal loop and is thrown again from here.
    bool Execute(bool ShowCancel = true);

    void StepBy(int Delta, const QString &Info = QString());
    void SetMax(int Max);
    void SetOperation(const QString &Text);
    void SetInfo(const QString &Text);
    // Routes Obj's progress events to this window. The events become no-ops once the window
    // is gone, so Obj may outlive it.
    void AttachProgress(TBasePrgressObject *Obj);

    bool Cancelled() const { return FCancelled; }
    TIntegerList &IntegerList() { return FIntegerList; }
    int Position() const;
    int Max() const;
    QString Operation() const;
    QString Info() const;

protected:
    bool event(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void reject() override;

private Q_SLOTS:
    void CancelClick();

private:
    void StartWork();
    void RunWork();

    QLabel *lblOperation = nullptr;
    QLabel *lblInfo = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btnCancel = nullptr;

    TIntegerList FIntegerList;
    TBasePrgressObject *FProgressObj = nullptr;
    bool FCancelled = false;
    bool FStarted = false;
    bool FWorking = false;
    std::exception_ptr FError;
};
