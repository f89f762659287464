/*
 * Runs a piece of work on the main thread behind a modal progress window. Execute enters exec,
 * showing the window posts WM_STARTWORK, and its handler calls StartWork, which runs the work and
 * closes the window. FStarted, FWorking and FCancelled decide whether the work may start, whether
 * closing is ignored and how the window ends. The window repaints and notices "Przerwij" only when
 * the work lets events through, as StepBy does.
 */
#include "ui/core/uProgressForm.h"

#include "core/uBasePrgressObject.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

TProgressForm::TProgressForm(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(u"Postęp"_s);
    setModal(true);

    lblOperation = new QLabel(this);
    lblOperation->setObjectName(u"lblOperation"_s);
    QFont Bold = lblOperation->font();
    Bold.setBold(true);
    lblOperation->setFont(Bold);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(u"lblInfo"_s);

    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(u"pbProgress"_s);
    pbProgress->setRange(0, 100);
    // A fresh QProgressBar sits below its minimum, which StepBy would then add to.
    pbProgress->setValue(0);

    btnCancel = new QPushButton(u"Przerwij"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &TProgressForm::CancelClick);

    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnCancel);
    Buttons->addStretch();

    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(lblOperation);
    Layout->addWidget(lblInfo);
    Layout->addWidget(pbProgress);
    Layout->addLayout(Buttons);
    setMinimumWidth(380);
}

TProgressForm::~TProgressForm() = default;

bool TProgressForm::Execute(bool ShowCancel)
{
    btnCancel->setVisible(ShowCancel);
    // Reset so that the same form can run again; the bar and labels keep their last state.
    FStarted = false;
    FError = nullptr;
    const int Result = exec();
    // Thrown only after the modal loop has ended, and before the result is looked at. The exchange
    // leaves FError empty.
    if (FError)
        std::rethrow_exception(std::exchange(FError, nullptr));
    return Result == QDialog::Accepted;
}

void TProgressForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Posted rather than run here so that the window is painted before the work blocks it.
    if (!FStarted)
        QCoreApplication::postEvent(this, new QEvent(WM_STARTWORK));
}

bool TProgressForm::event(QEvent *Event)
{
    if (Event->type() == WM_STARTWORK) {
        StartWork();
        return true;
    }
    return QDialog::event(Event);
}

void TProgressForm::StartWork()
{
    // Two show events before the work begins would post two starts; the second one ends here.
    if (FStarted)
        return;
    FStarted = true;
    FCancelled = false;
    FWorking = true;
    try {
        RunWork();
    } catch (...) {
        // Exceptions may not cross the event loop: keep it for Execute and end the modal loop.
        FError = std::current_exception();
        FWorking = false;
        QDialog::done(QDialog::Rejected);
        return;
    }
    FWorking = false;
    // After a cancel, CancelClick has already closed the window as Rejected, and Accepted would
    // overwrite that result.
    if (!FCancelled)
        QDialog::done(QDialog::Accepted);
}

void TProgressForm::RunWork()
{
    if (OnExecute)
        OnExecute();
    else if (OnExecuteProc)
        OnExecuteProc(this);
    else if (OnExecuteList)
        OnExecuteList(this, FIntegerList);
    // Also runs when cancelled work returns normally, but not when the work threw.
    if (OnAfterExecute)
        OnAfterExecute(this);
}

// The close box and Escape both end in reject(). Neither stops running work (only "Przerwij"
// does), so the window stays up and ends with OK when the work is done.
void TProgressForm::reject()
{
    if (!FWorking)
        QDialog::reject();
}

// While work runs, this is called from inside it, during an event pump. FCancelled is set first so
// that OnCancel can see it, and done is called directly because reject is ignored while FWorking.
// The window hides at once, yet Execute returns only after the work itself has returned.
void TProgressForm::CancelClick()
{
    FCancelled = true;
    if (FProgressObj)
        FProgressObj->Cancel();
    if (OnCancel)
        OnCancel(this);
    QDialog::done(QDialog::Rejected);
}

void TProgressForm::StepBy(int Delta, const QString &Info)
{
    // QProgressBar ignores a value outside its range, so an overshooting step would be lost: 98 +
    // 5 with a maximum of 100 is held to 100.
    pbProgress->setValue(std::clamp(pbProgress->value() + Delta, pbProgress->minimum(), pbProgress->maximum()));
    if (!Info.isEmpty())
        lblInfo->setText(Info);
    // CancelClick may run inside this call, so work that can be cancelled has to check Cancelled()
    // afterwards.
    QCoreApplication::processEvents();
}

void TProgressForm::SetMax(int Max)
{
    // The minimum stays 0, so a Max of 250 takes 250 single steps from empty to full. A Max of 0
    // gives Qt's busy indicator.
    pbProgress->setMaximum(Max);
}

void TProgressForm::SetOperation(const QString &Text)
{
    lblOperation->setText(Text);
}

void TProgressForm::SetInfo(const QString &Text)
{
    lblInfo->setText(Text);
}

void TProgressForm::AttachProgress(TBasePrgressObject *Obj)
{
    // Not owned, and CancelClick calls it, so Obj must stay alive until another object or null is
    // attached.
    FProgressObj = Obj;
    if (!Obj)
        return;
    QPointer<TProgressForm> Self(this);
    Obj->OnInfo = [Self](TBasePrgressObject *, const QString &Info, bool &Cancel) {
        if (!Self)
            return;
        Self->SetInfo(Info);
        // Filled before events are pumped, so a click handled just below shows in this flag only
        // at the next info; the object itself hears of it at once through Cancel().
        Cancel = Self->Cancelled();
        QCoreApplication::processEvents();
    };
    Obj->OnStep = [Self](TBasePrgressObject *) {
        if (Self)
            Self->StepBy(1);
    };
    Obj->OnSetMax = [Self](TBasePrgressObject *, int Max) {
        if (Self)
            Self->SetMax(Max);
    };
}

int TProgressForm::Position() const
{
    return pbProgress->value();
}

int TProgressForm::Max() const
{
    return pbProgress->maximum();
}

QString TProgressForm::Operation() const
{
    return lblOperation->text();
}

QString TProgressForm::Info() const
{
    return lblInfo->text();
}
