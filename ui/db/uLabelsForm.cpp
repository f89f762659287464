/*
 * Shows the library's labels in a modal window, either to manage them or to pick one. The
 * constructor loads them into FEditor and makes a list row for each entry, with the entry's key
 * under Qt::UserRole. Adding, renaming and deleting change FEditor and the list side by side, and
 * the library sees the result when accept() stores FEditor, so cancelling drops all edits.
 * PickLabel reads the chosen id and name after the window has closed with "OK".
 */
#include "ui/db/uLabelsForm.h"

#include "db/uDBSongsModule.h"
#include "ui/core/uDialogParts.h"
#include "ui/db/uLibraryUserIO.h"
#include "ui/db/uSimpleFindDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- TLabelDlg --------------------------------------------------------------------------

TLabelDlg::TLabelDlg(const QString &Name, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TLabelDlg"_s);
    setWindowTitle(u"Etykieta"_s);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(u"Etykieta:"_s, this));
    edtName = new QLineEdit(Name, this);
    edtName->setObjectName(u"edtName"_s);
    edtName->setMaxLength(30);
    // "*" stands for any label in the label restrictions, so no label may hold it.
    edtName->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[^*]*"_s), edtName));
    Layout->addWidget(edtName);
    Layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    // Name() trims, so a text made of spaces leaves "OK" disabled. The call below sets the state
    // for the initial text, which was in place before the signal was connected.
    const auto Update = [this] { btnOK->setEnabled(!this->Name().isEmpty()); };
    connect(edtName, &QLineEdit::textChanged, this, Update);
    Update();
}

QString TLabelDlg::Name() const
{
    return edtName->text().trimmed();
}

// ---- TLabelsForm ------------------------------------------------------------------------

TLabelsForm::TLabelsForm(TMode Mode, const QString &Current, bool AllowNone, QWidget *Parent)
    : QDialog(Parent), FMode(Mode)
{
    setObjectName(u"TLabelsForm"_s);
    setWindowTitle(u"Etykiety"_s);
    auto *Layout = new QVBoxLayout(this);
    acnNew = KeyAction(this, u"acnNew"_s, u"Nowa"_s, QKeySequence(Qt::Key_Insert));
    acnEdit = KeyAction(this, u"acnEdit"_s, u"Edycja"_s, QKeySequence(u"Ctrl+E"_s));
    acnDel = KeyAction(this, u"acnDel"_s, u"Usuń"_s, QKeySequence(Qt::Key_Delete));
    acnFind = KeyAction(this, u"acnFind"_s, u"Szukaj"_s, QKeySequence(u"Ctrl+F"_s));
    connect(acnNew, &QAction::triggered, this, &TLabelsForm::NewLabel);
    connect(acnEdit, &QAction::triggered, this, &TLabelsForm::EditLabel);
    connect(acnDel, &QAction::triggered, this, &TLabelsForm::DeleteLabel);
    connect(acnFind, &QAction::triggered, this, &TLabelsForm::FindLabel);
    auto *Tools = TextToolBar(this, {acnNew, acnEdit, acnDel, acnFind});
    acnEdit->setVisible(Mode == TMode::Manager);
    acnDel->setVisible(Mode == TMode::Manager);
    Layout->addWidget(Tools);

    rbNone = new QRadioButton(u"Brak etykiety"_s, this);
    rbNone->setObjectName(u"rbNone"_s);
    rbChoose = new QRadioButton(u"Wybierz etykietę"_s, this);
    rbChoose->setObjectName(u"rbChoose"_s);
    // The radio buttons appear where "no label" is an allowed answer. Elsewhere both stay hidden
    // with rbChoose checked, so the list is enabled.
    const bool Radios = Mode == TMode::Picker && AllowNone;
    rbNone->setVisible(Radios);
    rbChoose->setVisible(Radios);
    Layout->addWidget(rbNone);
    Layout->addWidget(rbChoose);

    lstLabels = new QListWidget(this);
    lstLabels->setObjectName(u"lstLabels"_s);
    lstLabels->setSortingEnabled(true);
    Layout->addWidget(lstLabels, 1);
    lblCount = new QLabel(this);
    lblCount->setObjectName(u"lblCount"_s);
    Layout->addWidget(lblCount);
    Layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    connect(rbChoose, &QRadioButton::toggled, this, &TLabelsForm::UpdateActions);
    connect(lstLabels, &QListWidget::itemDoubleClicked, this,
            [this] { FMode == TMode::Picker ? accept() : EditLabel(); });

    if (SongsModule)
        FEditor.Load(*SongsModule);
    for (const TLabelsEditor::TEntry &Entry : FEditor.Entries())
        AddItem(Entry);
    // The match is on the whole name. A name that is not in the list selects no row here.
    if (!Current.isEmpty()) {
        const QList<QListWidgetItem *> Found = lstLabels->findItems(Current, Qt::MatchExactly);
        if (!Found.isEmpty())
            lstLabels->setCurrentItem(Found.first());
    }
    (Radios && Current.isEmpty() ? rbNone : rbChoose)->setChecked(true);
    UpdateCount();
    // When rbNone starts out checked, rbChoose has not toggled, so its signal did not fire. This
    // call is what disables the list and "Nowa" then.
    UpdateActions();
    resize(320, 460);
}

QListWidgetItem *TLabelsForm::AddItem(const TLabelsEditor::TEntry &Entry)
{
    // Giving the list as parent inserts the row at once, at its sorted place. Sorting moves rows
    // about, so other methods find the entry by this key, not by row number.
    auto *Item = new QListWidgetItem(Entry.Name, lstLabels);
    Item->setData(Qt::UserRole, Entry.Key);
    return Item;
}

void TLabelsForm::UpdateCount()
{
    lblCount->setText(u"Liczba etykiet: %1"_s.arg(lstLabels->count()));
}

void TLabelsForm::UpdateActions()
{
    const bool Choosing = FMode == TMode::Manager || rbChoose->isChecked();
    acnNew->setEnabled(Choosing);
    lstLabels->setEnabled(Choosing);
}

void TLabelsForm::NewLabel()
{
    if (!acnNew->isEnabled())
        return;
    TLabelDlg Dialog(QString(), this);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    // A refused name gives no key: the error is shown and neither FEditor nor the list has
    // changed.
    const std::optional<int> Key = FEditor.Add(Dialog.Name());
    if (!Key) {
        LibraryUserIO().Error(this, TLabelsEditor::TakenText());
        return;
    }
    lstLabels->setCurrentItem(AddItem(*FEditor.Find(*Key)));
    UpdateCount();
}

void TLabelsForm::EditLabel()
{
    QListWidgetItem *Item = lstLabels->currentItem();
    if (FMode != TMode::Manager || !Item)
        return;
    TLabelDlg Dialog(Item->text(), this);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    // FEditor is asked first, so a refused name leaves the row with its old text.
    if (!FEditor.Rename(Item->data(Qt::UserRole).toInt(), Dialog.Name())) {
        LibraryUserIO().Error(this, TLabelsEditor::TakenText());
        return;
    }
    Item->setText(Dialog.Name());
}

void TLabelsForm::DeleteLabel()
{
    QListWidgetItem *Item = lstLabels->currentItem();
    if (FMode != TMode::Manager || !Item)
        return;
    // The key has to be read before the row is deleted. Deleting the item also takes it out of the
    // list widget.
    FEditor.Remove(Item->data(Qt::UserRole).toInt());
    delete Item;
    UpdateCount();
}

void TLabelsForm::FindLabel()
{
    QString Text;
    if (!SimpleFind(this, u"Etykieta:"_s, Text))
        return;
    // Takes the first row from the top that holds the text anywhere, with case respected: "ock"
    // finds "Rock", "rock" does not.
    for (int I = 0; I < lstLabels->count(); ++I)
        if (lstLabels->item(I)->text().contains(Text)) {
            lstLabels->setCurrentRow(I);
            return;
        }
    LibraryUserIO().Info(this, u"Nie znaleziono etykiety \"%1\"."_s.arg(Text));
}

void TLabelsForm::accept()
{
    // A picker without radio buttons must return a label, hence the visibility test. The manager
    // and a picker set to "Brak etykiety" need no current row.
    const bool Choosing = FMode == TMode::Picker && (rbChoose->isChecked() || !rbChoose->isVisible());
    QListWidgetItem *Current = lstLabels->currentItem();
    if (Choosing && !Current) {
        LibraryUserIO().Info(this, u"Wybierz etykietę."_s);
        return;
    }
    const QString ChosenName = Choosing ? Current->text() : QString();
    if (SongsModule)
        FEditor.Store(*SongsModule);
    // The id is looked up by name after Store, so that a label added in this window can be found
    // too. With "Brak etykiety" the members keep their initial -1 and empty name.
    if (Choosing) {
        FChosenName = ChosenName;
        FChosenId = SongsModule ? TLabelsEditor::StoredId(*SongsModule, ChosenName) : -1;
    }
    QDialog::accept();
}

void ShowLabelsForm(QWidget *Parent)
{
    TLabelsForm Form(TLabelsForm::TMode::Manager, QString(), false, Parent);
    Form.exec();
}

// Id and Name stay untouched when the window is cancelled.
bool PickLabel(QWidget *Parent, const QString &Current, bool AllowNone, int &Id, QString &Name)
{
    TLabelsForm Form(TLabelsForm::TMode::Picker, Current, AllowNone, Parent);
    if (Form.exec() != QDialog::Accepted)
        return false;
    Id = Form.ChosenId();
    Name = Form.ChosenName();
    return true;
}
