/*
 * Turns the questions of day work and of playlist generation into message boxes and dialogs.
 * TWindowDayDialogs asks directly on the calling thread, while TWindowGenerationQuestions sends
 * each question through OnGuiThread, because widgets may only be used on the GUI thread. Captions
 * and icons both derive from the dialog kind, and the song choice is passed to the shared picker.
 */
#include "ui/playlists/uWindowDayDialogs.h"

#include "ui/playlists/uSongPicker.h"
#include "ui/core/uDialogParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QMessageBox::Icon IconOf(TDialogKind Kind)
{
    switch (Kind) {
    case TDialogKind::Error: return QMessageBox::Critical;
    case TDialogKind::Information: return QMessageBox::Information;
    case TDialogKind::Confirmation: return QMessageBox::Question;
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so compilers
    // can warn when a new kind is not handled.
    return QMessageBox::NoIcon;
}

QString CaptionOf(TDialogKind Kind)
{
    switch (Kind) {
    case TDialogKind::Error: return u"Błąd"_s;
    case TDialogKind::Information: return u"Informacja"_s;
    case TDialogKind::Confirmation: return u"Potwierdzenie"_s;
    }
    return {};
}

// Runs Ask on the GUI thread and waits for it when called from another thread.
template <typename F>
auto OnGuiThread(F Ask)
{
    // A blocking queued call to one's own thread would deadlock, so the GUI thread runs Ask
    // directly.
    if (QThread::currentThread() == qApp->thread())
        return Ask();
    // Ask's result type must be default-constructible and assignable, since the GUI thread fills
    // Result from the lambda. Capturing by reference works because this thread stays blocked, with
    // its locals alive, until the lambda has finished. The GUI thread must keep processing events
    // meanwhile: if it waited for the worker, neither would go on.
    decltype(Ask()) Result{};
    QMetaObject::invokeMethod(
        qApp, [&] { Result = Ask(); }, Qt::BlockingQueuedConnection);
    return Result;
}

} // namespace

bool TWindowDayDialogs::AskYesNo(TDialogKind Kind, const QString &Text)
{
    return AskYesNoBox(FParent, CaptionOf(Kind), Text, IconOf(Kind));
}

bool TWindowDayDialogs::AskStepBackAccepted(const QString &Text)
{
    // One stray key must not take an aired day back to review.
    return AskYesNoBox(FParent, CaptionOf(TDialogKind::Confirmation), Text, IconOf(TDialogKind::Confirmation), true);
}

void TWindowDayDialogs::ShowMessage(TDialogKind Kind, const QString &Text)
{
    QMessageBox Box(IconOf(Kind), CaptionOf(Kind), Text, QMessageBox::Ok, FParent);
    Box.exec();
}

std::optional<int> TWindowDayDialogs::PickSong(const TBaseClockObject *Item, const TPickPlace &Place)
{
    return SongPicker()->PickSong(FParent, Item, Place);
}

bool TWindowDayDialogs::AskOkCancel(const QString &Text)
{
    QMessageBox Box(QMessageBox::Question, CaptionOf(TDialogKind::Confirmation), Text,
                    QMessageBox::Ok | QMessageBox::Cancel, FParent);
    // Only the Cancel button gets its own text. Escape or closing the box also counts as Cancel
    // and gives false.
    Box.button(QMessageBox::Cancel)->setText(u"Anuluj"_s);
    return Box.exec() == QMessageBox::Ok;
}

bool TWindowDayDialogs::ExportDayMix(TResultModel &Playlist, TDateTime Day)
{
    // Without an export function there is nothing to offer and the answer is true, so the caller
    // is not held up. With one, its own result decides.
    return !FDayMixExport || FDayMixExport(Playlist, Day);
}

TPutEmtyRandItemQuestionDlg::TPutEmtyRandItemQuestionDlg(const QString &Message, TRandErrorAction Preselected,
                                                         QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(u"TPutEmtyRandItemQuestionDlg"_s);
    setWindowTitle(EmptyDrawCaption());
    // Hiding the close button goes with the empty reject() override, which makes Escape do
    // nothing. The question therefore ends through accept() and the answer is one the user
    // confirmed.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *Label = new QLabel(Message, this);
    Label->setWordWrap(true);
    // Radio buttons with the same parent exclude each other, so one check settles both. Any
    // preselection other than reContinue checks rbStop, and Answer() likewise falls back to
    // reStop.
    rbStop = new QRadioButton(EmptyDrawStopText(), this);
    rbStop->setObjectName(u"rbStop"_s);
    rbContinue = new QRadioButton(EmptyDrawContinueText(), this);
    rbContinue->setObjectName(u"rbContinue"_s);
    (Preselected == reContinue ? rbContinue : rbStop)->setChecked(true);
    chbDontAsk = new QCheckBox(DontAskAgainText(), this);
    chbDontAsk->setObjectName(u"chbDontAsk"_s);
    auto *Buttons = new QDialogButtonBox(this);
    QPushButton *Ok = Buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    Ok->setObjectName(u"btnOK"_s);
    Ok->setDefault(true);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(Label);
    Layout->addWidget(rbStop);
    Layout->addWidget(rbContinue);
    Layout->addWidget(chbDontAsk);
    Layout->addWidget(Buttons);
    setMinimumWidth(440);
}

TRandErrorAction TPutEmtyRandItemQuestionDlg::Answer() const
{
    return rbContinue->isChecked() ? reContinue : reStop;
}

bool TPutEmtyRandItemQuestionDlg::DontAskAgain() const
{
    return chbDontAsk->isChecked();
}

TRandErrorAction TWindowGenerationQuestions::AskEmptyDraw(const QString &Message, TRandErrorAction Preselected,
                                                          bool &DontAskAgain)
{
    // Carries both answers back from the GUI thread as one value. The defaults satisfy
    // OnGuiThread, which first creates an empty result.
    struct TAnswer
    {
        TRandErrorAction Action = reStop;
        bool DontAsk = false;
    };
    // The dialog is created, run and destroyed inside the lambda, so a worker thread never touches
    // a widget; only the plain answer leaves it. Its exec() result is not needed, as the radio
    // buttons hold the decision.
    const TAnswer Answer = OnGuiThread([&] {
        TPutEmtyRandItemQuestionDlg Dialog(Message, Preselected, FParent);
        Dialog.exec();
        return TAnswer{Dialog.Answer(), Dialog.DontAskAgain()};
    });
    DontAskAgain = Answer.DontAsk;
    return Answer.Action;
}

bool TWindowGenerationQuestions::AskRestrictedLabel(const QString &Message)
{
    // The temporary Dialogs object lives on the GUI thread for this one question and reuses the
    // day dialogs' yes/no box.
    return OnGuiThread([&] {
        TWindowDayDialogs Dialogs(FParent);
        return Dialogs.AskYesNo(TDialogKind::Confirmation, Message);
    });
}
