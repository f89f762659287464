/*
 * Shows the choices of a TTimerList, each row carrying its key in Qt::UserRole, and turns an
 * activated row into the Chosen signal. Refresh updates the timers and then rebuilds the rows,
 * while SetFlags only rebuilds them. The dialog's OK button emits itemActivated for the current
 * row, so it takes the same path as a double click, and the dialog closes only when Chosen
 * arrives.
 */
#include "ui/clocks/uClockChoiceList.h"

#include "clocks/uCategory.h"
#include "ui/clocks/uClockIcons.h"
#include "ui/clocks/uClockPrompts.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TClockChoiceList::TClockChoiceList(QWidget *Parent, TTimerChoiceFlags Flags) : QListWidget(Parent), FFlags(Flags)
{
    setObjectName(u"lbClocks"_s);
    connect(this, &QListWidget::itemActivated, this, &TClockChoiceList::Choose);
    Refresh();
}

void TClockChoiceList::SetFlags(TTimerChoiceFlags Flags)
{
    FFlags = Flags;
    Fill();
}

void TClockChoiceList::Refresh()
{
    FTimers.Refresh();
    Fill();
}

void TClockChoiceList::Fill()
{
    clear();
    for (const TTimerChoice &C : FTimers.FillChoiceList(FFlags)) {
        auto *Item = new QListWidgetItem(C.Caption, this);
        Item->setData(Qt::UserRole, C.Key);
        // Special entries are told apart by colour alone and get no icon.
        if (C.Special)
            Item->setForeground(QColor(0, 0, 255));
        else
            Item->setIcon(ClockKindIcon(C.AltIcon ? TClockObjType::Broadcast : TClockObjType::Category));
    }
}

std::optional<QString> TClockChoiceList::CurrentKey() const
{
    const QListWidgetItem *Item = currentItem();
    if (!Item)
        return std::nullopt;
    return Item->data(Qt::UserRole).toString();
}

void TClockChoiceList::Choose(QListWidgetItem *Item)
{
    if (!Item)
        return;
    // The key is copied out because Fill below clears the list and deletes Item.
    QString Key = Item->data(Qt::UserRole).toString();
    if (Key == TimerFromFileKey) {
        Key = ClockPrompts().OpenFile(this, u"Otwórz zegar"_s, FTimers.Folder());
        // Cancelling the file dialog emits nothing, so a surrounding TClockChoiceDlg stays open.
        if (Key.isEmpty())
            return;
        FTimers.Add(Key);
        Fill();
        // The rebuilt list has lost its current row, so the added file is found again by its key.
        for (int I = 0; I < count(); ++I)
            if (item(I)->data(Qt::UserRole).toString() == Key)
                setCurrentRow(I);
    }
    Q_EMIT Chosen(Key);
}

TClockChoiceDlg::TClockChoiceDlg(QWidget *Parent, TTimerChoiceFlags Flags) : QDialog(Parent)
{
    setObjectName(u"TClockChoiceDlg"_s);
    setWindowTitle(u"Wybierz zegar"_s);
    lbClocks = new TClockChoiceList(this, Flags);
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(u"btnOK"_s);
    Buttons->button(QDialogButtonBox::Cancel)->setText(u"Anuluj"_s);
    // OK does not accept directly, since the choice may still be cancelled in the file dialog.
    // Without a current row it does nothing.
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] {
        if (QListWidgetItem *Item = lbClocks->currentItem())
            Q_EMIT lbClocks->itemActivated(Item);
    });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lbClocks, &TClockChoiceList::Chosen, this, [this](const QString &Key) {
        // Stored before accept, because the static Choose reads it once exec returns.
        FKey = Key;
        accept();
    });
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(lbClocks, 1);
    Layout->addWidget(Buttons);
    resize(360, 420);
}

std::optional<QString> TClockChoiceDlg::Choose(QWidget *Parent, TTimerChoiceFlags Flags)
{
    TClockChoiceDlg Dialog(Parent, Flags);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Dialog.FKey;
}
