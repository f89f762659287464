/*
 * Edits the named time profiles and lets the user choose one. The list form loads its own manager
 * from the file, and its add and edit commands open a dialog that gathers a name and time ranges
 * and writes them back with Store(). Each change is followed by a sort and a fresh Fill(), because
 * a row number in the list is also the profile's index in the manager. OK saves the copy; the
 * chooser instead reads a manager passed in by the caller and answers a pointer from it.
 */
#include "ui/rules/uTimeProfilesForm.h"

#include "core/uArUtils.h"
#include "rules/uRuleEditChecks.h"
#include "ui/core/uDialogParts.h"
#include "ui/rules/uRuleMessages.h"
#include "ui/rules/uRuleWidgets.h"
#include "ui/rules/uRuleWindows.h"

#include <QPushButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The bounds are kept as QTime values beside the row text, so Store() need not parse what is
// displayed.
constexpr int StartRole = Qt::UserRole;
constexpr int StopRole = Qt::UserRole + 1;

void AddButtons(QWidget *Owner, QBoxLayout *Row, const QList<QAction *> &Actions)
{
    for (QAction *Action : Actions) {
        auto *Button = new QToolButton(Owner);
        // The button takes its text and enabled state from the action, so switching the action on
        // or off is enough.
        Button->setDefaultAction(Action);
        Row->addWidget(Button);
    }
}

QString LongTime(const QTime &Time)
{
    return ProfileTimeToText(Time);
}

} // namespace

// ---- TProfTimeRangeAddDlg -----------------------------------------------------------------

TProfTimeRangeAddDlg::TProfTimeRangeAddDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TProfTimeRangeAddDlg"_s);
    setWindowTitle(u"Dodaj zakres czasowy"_s);
    auto *Form = new QFormLayout(this);
    dtpFrom = new QTimeEdit(QTime(0, 0), this);
    dtpFrom->setObjectName(u"dtpFrom"_s);
    dtpTo = new QTimeEdit(QTime(0, 0), this);
    dtpTo->setObjectName(u"dtpTo"_s);
    for (QTimeEdit *Edit : {dtpFrom, dtpTo}) {
        Edit->setDisplayFormat(u"HH:mm:ss"_s);
        connect(Edit, &QTimeEdit::timeChanged, this, &TProfTimeRangeAddDlg::UpdateState);
    }
    Form->addRow(u"Od:"_s, dtpFrom);
    Form->addRow(u"Do:"_s, dtpTo);
    FButtons = MakeOkCancel(this);
    Form->addRow(FButtons);
    UpdateState();
}

void TProfTimeRangeAddDlg::UpdateState()
{
    // OK stays off while both ends are 00:00, the state the dialog opens in. One end at midnight
    // is fine: 00:00 to 06:00 and 22:00 to 00:00 can both be confirmed. The order of the ends is
    // not compared here.
    OkButton(FButtons)->setEnabled(dtpFrom->time() != QTime(0, 0) || dtpTo->time() != QTime(0, 0));
}

// ---- TTimeProfileAddDlg -------------------------------------------------------------------

TTimeProfileAddDlg::TTimeProfileAddDlg(const TTimeProfilesManager &Profiles, const TTimeProfileData *Edited,
                                       QWidget *Parent)
    : QDialog(Parent), FProfiles(Profiles), FEdited(Edited)
{
    setObjectName(u"TTimeProfileAddDlg"_s);
    setWindowTitle(u"Profil czasowy"_s);
    auto *Layout = new QVBoxLayout(this);
    auto *Form = new QFormLayout;
    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    auto *NameLabel = new QLabel(u"&Nazwa:"_s, this);
    NameLabel->setBuddy(edtName);
    Form->addRow(NameLabel, edtName);
    Layout->addLayout(Form);
    Layout->addWidget(new QLabel(u"Lista zakresow:"_s, this));
    lbRanges = new QListWidget(this);
    lbRanges->setObjectName(u"lbRanges"_s);
    // Several ranges can be marked, and the delete action removes them together.
    lbRanges->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Layout->addWidget(lbRanges);
    acnAddRange = KeyAction(this, u"acnAddRange"_s, u"Doadaj"_s);
    acnDelRange = KeyAction(this, u"acnDelRange"_s, u"Unsuń"_s);
    auto *Row = new QHBoxLayout;
    AddButtons(this, Row, {acnAddRange, acnDelRange});
    Row->addStretch();
    Layout->addLayout(Row);
    FButtons = MakeOkCancel(this);
    Layout->addWidget(FButtons);

    connect(edtName, &QLineEdit::textChanged, this, &TTimeProfileAddDlg::UpdateState);
    connect(acnAddRange, &QAction::triggered, this, [this] {
        TProfTimeRangeAddDlg Dialog(this);
        // The times are read while the dialog still exists; it lives on the stack of this handler.
        if (Dialog.exec() == QDialog::Accepted)
            AddRange(Dialog.dtpFrom->time(), Dialog.dtpTo->time());
    });
    connect(acnDelRange, &QAction::triggered, this, [this] {
        // selectedItems() answers a separate list, so the items can be deleted while it is walked,
        // and deleting an item also takes it out of the widget. UpdateState() must follow, since
        // no signal of the list is connected to it and OK has to go off when the last range is
        // gone.
        qDeleteAll(lbRanges->selectedItems());
        UpdateState();
    });
    UpdateState();
}

void TTimeProfileAddDlg::AddRange(const QTime &Start, const QTime &Stop)
{
    // Passing the list to the constructor appends the row, so ranges stand in the order they were
    // added.
    auto *Item = new QListWidgetItem(u"%1 - %2"_s.arg(LongTime(Start), LongTime(Stop)), lbRanges);
    Item->setData(StartRole, Start);
    Item->setData(StopRole, Stop);
    UpdateState();
}

void TTimeProfileAddDlg::UpdateState()
{
    // A profile needs a name and at least one range before it can be confirmed. Whether the name
    // is taken is tested later, in accept().
    OkButton(FButtons)->setEnabled(!edtName->text().isEmpty() && lbRanges->count() > 0);
}

void TTimeProfileAddDlg::Load(const TTimeProfileData &Profile)
{
    edtName->setText(Profile.Name());
    // Rows already present are dropped, so a load replaces the ranges. In a fresh dialog, a
    // profile without ranges leaves OK off until one is added.
    lbRanges->clear();
    for (int I = 0; I < Profile.RangeCount(); ++I)
        AddRange(Profile.RangeAt(I).Start, Profile.RangeAt(I).Stop);
}

QString TTimeProfileAddDlg::Name() const
{
    return edtName->text();
}

void TTimeProfileAddDlg::Store(TTimeProfileData &Profile) const
{
    Profile.SetName(edtName->text());
    // The old ranges go first; otherwise storing an edited profile would add the listed ranges to
    // those it already had.
    Profile.ClearRanges();
    for (int I = 0; I < lbRanges->count(); ++I)
        Profile.AddRange(lbRanges->item(I)->data(StartRole).toTime(), lbRanges->item(I)->data(StopRole).toTime());
}

void TTimeProfileAddDlg::accept()
{
    // A taken name is refused silently: the dialog simply stays open.
    if (!ProfileNameFree(FProfiles, edtName->text(), FEdited))
        return;
    QDialog::accept();
}

// ---- TTimeProfilesForm --------------------------------------------------------------------

TTimeProfilesForm::TTimeProfilesForm(QWidget *Parent) : QDialog(Parent), FCopy(std::make_unique<TTimeProfilesManager>())
{
    setObjectName(u"TTimeProfilesForm"_s);
    setWindowTitle(u"Profile czasowe"_s);
    resize(400, 420);
    // The form has its own manager read from the file, so closing without OK discards the changes
    // with it. The load must precede Fill(), which lists what the copy holds.
    FCopy->Load();
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(u"Lista profili:"_s, this));
    lbProfiles = new QListWidget(this);
    lbProfiles->setObjectName(u"lbProfiles"_s);
    lbProfiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list shows its own actions as the context menu, which is why they are added to it below
    // as well as to the button row.
    lbProfiles->setContextMenuPolicy(Qt::ActionsContextMenu);
    Layout->addWidget(lbProfiles);
    acnAdd = KeyAction(this, u"acnAdd"_s, u"Doadaj"_s, QKeySequence(Qt::Key_Insert));
    acnDelete = KeyAction(this, u"acnDelete"_s, u"Unsuń"_s, QKeySequence(Qt::Key_Delete));
    acnEdit = KeyAction(this, u"acnEdit"_s, u"Edycja"_s, QKeySequence(Qt::Key_F2));
    lbProfiles->addActions({acnAdd, acnDelete, acnEdit});
    auto *Row = new QHBoxLayout;
    AddButtons(this, Row, {acnAdd, acnDelete, acnEdit});
    Row->addStretch();
    Row->addWidget(MakeOkCancel(this));
    Layout->addLayout(Row);

    connect(acnAdd, &QAction::triggered, this, &TTimeProfilesForm::AddProfile);
    connect(acnEdit, &QAction::triggered, this, &TTimeProfilesForm::EditProfile);
    connect(acnDelete, &QAction::triggered, this, &TTimeProfilesForm::DeleteProfiles);
    connect(lbProfiles, &QListWidget::itemDoubleClicked, this, &TTimeProfilesForm::EditProfile);
    connect(lbProfiles, &QListWidget::itemSelectionChanged, this, &TTimeProfilesForm::UpdateActions);
    // An empty name asks for no selection, so the window opens with Edit and Delete off.
    Fill({});
}

TTimeProfilesForm::~TTimeProfilesForm() = default;

void TTimeProfilesForm::Fill(const QString &SelectName)
{
    // Rows are made in the order of the copy, and EditProfile() depends on that to turn a row into
    // an index. Anything that reorders or removes profiles must therefore call Fill() again.
    lbProfiles->clear();
    for (int I = 0; I < FCopy->Count(); ++I) {
        auto *Item = new QListWidgetItem(FCopy->ProfileAt(I)->Name(), lbProfiles);
        if (Item->text() == SelectName) {
            lbProfiles->setCurrentItem(Item);
            // The commands look at the selection and not at the current item, so the row is
            // selected explicitly.
            Item->setSelected(true);
        }
    }
    // Called directly so that the actions are right even when filling changes no selection.
    UpdateActions();
}

void TTimeProfilesForm::UpdateActions()
{
    const qsizetype Selected = lbProfiles->selectedItems().size();
    // Editing works on exactly one profile, while deleting takes one or more: with three rows
    // marked, Edit is off and Delete is on.
    acnEdit->setEnabled(Selected == 1);
    acnDelete->setEnabled(Selected > 0);
}

void TTimeProfilesForm::AddProfile()
{
    // With nullptr for the edited profile, the name check has no profile to make an exception for.
    TTimeProfileAddDlg Dialog(*FCopy, nullptr, this);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    // The profile is created by name first and filled by Store() afterwards. A null answer means
    // there is nothing to fill, and the list stays as it was.
    TTimeProfileData *Profile = FCopy->AddProfile(Dialog.Name());
    if (!Profile)
        return;
    Dialog.Store(*Profile);
    FCopy->Sort();
    // Sorting may move the new profile, so it is found again by name and not by row.
    Fill(Dialog.Name());
}

void TTimeProfilesForm::EditProfile()
{
    // A double click gets here without the action's enabled state being asked, so the count of
    // selected rows is tested again.
    const QList<QListWidgetItem *> Selected = lbProfiles->selectedItems();
    if (Selected.size() != 1)
        return;
    const int Row = lbProfiles->row(Selected.first());
    TTimeProfileData *Profile = FCopy->ProfileAt(Row);
    // Passing Profile lets the dialog tell the edited profile from the others when it checks the
    // name.
    TTimeProfileAddDlg Dialog(*FCopy, Profile, this);
    Dialog.Load(*Profile);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    // The copy is changed after the dialog is accepted, so a cancelled edit leaves the profile
    // untouched. The name may have changed, hence the sort and the refill.
    Dialog.Store(*Profile);
    FCopy->Sort();
    Fill(Profile->Name());
}

void TTimeProfilesForm::DeleteProfiles()
{
    // Profiles are deleted by name and not by row, because rows stop matching indexes after the
    // first deletion. With rows 0 and 1 marked, removing index 0 would move the second profile to
    // index 0. The items themselves stay until Fill() rebuilds the list.
    const QList<QListWidgetItem *> Selected = lbProfiles->selectedItems();
    for (const QListWidgetItem *Item : Selected)
        FCopy->Delete(Item->text());
    Fill({});
}

void TTimeProfilesForm::accept()
{
    // On a failed save the window stays open and the copy keeps the edits, so the user can try
    // again.
    if (!SaveOrReport(this, [this] { return FCopy->Save(); }))
        return;
    QDialog::accept();
}

void EditTimeProfiles(QWidget *Parent)
{
    TTimeProfilesForm Form(Parent);
    Form.exec();
}

// ---- TChooseTimeProfileDlg ----------------------------------------------------------------

TChooseTimeProfileDlg::TChooseTimeProfileDlg(TTimeProfilesManager &Profiles, QWidget *Parent)
    : QDialog(Parent), FProfiles(Profiles)
{
    setObjectName(u"TChooseTimeProfileDlg"_s);
    setWindowTitle(u"Wybierz profil czasowy"_s);
    auto *Form = new QFormLayout(this);
    cmbProfile = new QComboBox(this);
    cmbProfile->setObjectName(u"cmbProfile"_s);
    // Entries are added in the manager's order, so the combo box index can serve as the profile
    // index in Chosen().
    for (int I = 0; I < Profiles.Count(); ++I)
        cmbProfile->addItem(Profiles.ProfileAt(I)->Name());
    Form->addRow(u"Profil czasowy:"_s, cmbProfile);
    auto *Buttons = MakeOkCancel(this);
    // With no profiles there is nothing to choose, and the dialog can only be cancelled.
    OkButton(Buttons)->setEnabled(Profiles.Count() > 0);
    Form->addRow(Buttons);
}

TTimeProfileData *TChooseTimeProfileDlg::Chosen() const
{
    const int Index = cmbProfile->currentIndex();
    // An empty combo box has index -1, which gives nullptr; the upper test covers a manager that
    // has become shorter than the list.
    return Index >= 0 && Index < FProfiles.Count() ? FProfiles.ProfileAt(Index) : nullptr;
}

TTimeProfileData *ChooseTimeProfile(QWidget *Parent, TTimeProfilesManager &Profiles)
{
    TChooseTimeProfileDlg Dialog(Profiles, Parent);
    // The pointer comes from Profiles and not from the dialog, so it outlives the dialog but
    // depends on the caller's manager.
    return Dialog.exec() == QDialog::Accepted ? Dialog.Chosen() : nullptr;
}
