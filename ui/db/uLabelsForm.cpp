#include "ui/db/uLabelsForm.h"

#include "db/uDBSongsModule.h"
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
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"Anuluj"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    Buttons->addWidget(btnOK);
    Buttons->addWidget(btnCancel);
    Layout->addLayout(Buttons);
    const auto Update = [this] { btnOK->setEnabled(!this->Name().isEmpty()); };
    connect(edtName, &QLineEdit::textChanged, this, Update);
    Update();
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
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
    const auto Make = [this](const QString &Name, const QString &Caption, const QKeySequence &Key) {
        auto *Action = new QAction(Caption, this);
        Action->setObjectName(Name);
        Action->setShortcut(Key);
        Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(Action);
        return Action;
    };
    acnNew = Make(u"acnNew"_s, u"Nowa"_s, QKeySequence(Qt::Key_Insert));
    acnEdit = Make(u"acnEdit"_s, u"Edycja"_s, QKeySequence(u"Ctrl+E"_s));
    acnDel = Make(u"acnDel"_s, u"Usuń"_s, QKeySequence(Qt::Key_Delete));
    acnFind = Make(u"acnFind"_s, u"Szukaj"_s, QKeySequence(u"Ctrl+F"_s));
    connect(acnNew, &QAction::triggered, this, &TLabelsForm::NewLabel);
    connect(acnEdit, &QAction::triggered, this, &TLabelsForm::EditLabel);
    connect(acnDel, &QAction::triggered, this, &TLabelsForm::DeleteLabel);
    connect(acnFind, &QAction::triggered, this, &TLabelsForm::FindLabel);
    auto *Tools = new QToolBar(this);
    Tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *A : {acnNew, acnEdit, acnDel, acnFind})
        Tools->addAction(A);
    acnEdit->setVisible(Mode == TMode::Manager);
    acnDel->setVisible(Mode == TMode::Manager);
    Layout->addWidget(Tools);

    rbNone = new QRadioButton(u"Brak etykiety"_s, this);
    rbNone->setObjectName(u"rbNone"_s);
    rbChoose = new QRadioButton(u"Wybierz etykietę"_s, this);
    rbChoose->setObjectName(u"rbChoose"_s);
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
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnCancel = new QPushButton(u"Anuluj"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    Buttons->addWidget(btnOK);
    Buttons->addWidget(btnCancel);
    Layout->addLayout(Buttons);
    connect(btnOK, &QPushButton::clicked, this, &TLabelsForm::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(rbChoose, &QRadioButton::toggled, this, &TLabelsForm::UpdateActions);
    connect(lstLabels, &QListWidget::itemDoubleClicked, this,
            [this] { FMode == TMode::Picker ? accept() : EditLabel(); });

    if (SongsModule)
        SongsModule->ForEachLabel([this](int Id, const QString &Value) { AddItem(Id, Value); });
    if (!Current.isEmpty()) {
        const QList<QListWidgetItem *> Found = lstLabels->findItems(Current, Qt::MatchExactly);
        if (!Found.isEmpty())
            lstLabels->setCurrentItem(Found.first());
    }
    (Radios && Current.isEmpty() ? rbNone : rbChoose)->setChecked(true);
    UpdateCount();
    UpdateActions();
    resize(320, 460);
}

QListWidgetItem *TLabelsForm::AddItem(int Id, const QString &Name)
{
    auto *Item = new QListWidgetItem(Name, lstLabels);
    Item->setData(Qt::UserRole, Id);
    return Item;
}

bool TLabelsForm::NameTaken(const QString &Name, const QListWidgetItem *Except) const
{
    for (int I = 0; I < lstLabels->count(); ++I)
        if (lstLabels->item(I) != Except && lstLabels->item(I)->text().compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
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
    if (NameTaken(Dialog.Name(), nullptr)) {
        LibraryUserIO().Error(this, u"Podana etykieta już istnieje."_s);
        return;
    }
    lstLabels->setCurrentItem(AddItem(NewLabelId, Dialog.Name()));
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
    // The edited label counts too: a new name may not differ from the old one only in case.
    if (NameTaken(Dialog.Name(), nullptr)) {
        LibraryUserIO().Error(this, u"Podana etykieta już istnieje."_s);
        return;
    }
    Item->setText(Dialog.Name());
}

void TLabelsForm::DeleteLabel()
{
    QListWidgetItem *Item = lstLabels->currentItem();
    if (FMode != TMode::Manager || !Item)
        return;
    if (const int Id = Item->data(Qt::UserRole).toInt(); Id >= 0)
        FDeleted << Id;
    delete Item;
    UpdateCount();
}

void TLabelsForm::FindLabel()
{
    QString Text;
    if (!SimpleFind(this, u"Etykieta:"_s, Text))
        return;
    for (int I = 0; I < lstLabels->count(); ++I)
        if (lstLabels->item(I)->text().contains(Text)) {
            lstLabels->setCurrentRow(I);
            return;
        }
    LibraryUserIO().Info(this, u"Nie znaleziono etykiety \"%1\"."_s.arg(Text));
}

void TLabelsForm::accept()
{
    const bool Choosing = FMode == TMode::Picker && (rbChoose->isChecked() || !rbChoose->isVisible());
    QListWidgetItem *Current = lstLabels->currentItem();
    if (Choosing && !Current) {
        LibraryUserIO().Info(this, u"Wybierz etykietę."_s);
        return;
    }
    const QString ChosenName = Choosing ? Current->text() : QString();
    if (SongsModule) {
        QList<QPair<int, QString>> Edits;
        for (int I = 0; I < lstLabels->count(); ++I)
            Edits.append({lstLabels->item(I)->data(Qt::UserRole).toInt(), lstLabels->item(I)->text()});
        SongsModule->ApplyLabelEdits(Edits, FDeleted);
        FDeleted.clear();
    }
    if (Choosing) {
        FChosenName = ChosenName;
        FChosenId = -1;
        if (SongsModule)
            SongsModule->ForEachLabel([this](int Id, const QString &Value) {
                if (FChosenId < 0 && Value == FChosenName)
                    FChosenId = Id;
            });
    }
    QDialog::accept();
}

void ShowLabelsForm(QWidget *Parent)
{
    TLabelsForm Form(TLabelsForm::TMode::Manager, QString(), false, Parent);
    Form.exec();
}

bool PickLabel(QWidget *Parent, const QString &Current, bool AllowNone, int &Id, QString &Name)
{
    TLabelsForm Form(TLabelsForm::TMode::Picker, Current, AllowNone, Parent);
    if (Form.exec() != QDialog::Accepted)
        return false;
    Id = Form.ChosenId();
    Name = Form.ChosenName();
    return true;
}
