/*
 * Shows a clock as a two-level list of start time, name, length and description. The page reads
 * everything from the clock model: ClockChanged rebuilds the whole list, once from the constructor
 * and again whenever it is called after a change.
 */
#include "ui/uClockListPage.h"

#include "clocks/uClockModel.h"
#include "core/uArUtils.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QTreeWidgetItem *PositionItem(const TClockObjData &P)
{
    // A position without an Item gets an empty description.
    auto *Item = new QTreeWidgetItem(QStringList{SecondsToHMS(P.Start), P.ItemName(), SecondsToHMS(P.PlayTime),
                                                 P.Item ? P.Item->UserInfo() : QString()});
    // A bold time marks a position that has OwnStart set.
    if (P.OwnStart) {
        QFont Bold = Item->font(0);
        Bold.setBold(true);
        Item->setFont(0, Bold);
    }
    return Item;
}

} // namespace

TClockListPage::TClockListPage(TClockModel &Clock, QWidget *Parent)
    : FClock(Clock), FWidget(new QWidget(Parent)), FName(new QLabel(FWidget)), FList(new QTreeWidget(FWidget))
{
    FWidget->setObjectName(u"TClockListPage"_s);
    FName->setObjectName(u"lblClockName"_s);
    FList->setObjectName(u"lvClock"_s);
    FList->setHeaderLabels({u"Godzina"_s, u"Pozycja"_s, u"Czas"_s, u"Opis"_s});
    FList->setAllColumnsShowFocus(true);
    FList->setUniformRowHeights(true);
    FList->setAlternatingRowColors(true);
    FList->header()->resizeSection(0, 100);
    FList->header()->resizeSection(1, 280);
    FList->header()->resizeSection(2, 100);
    auto *Top = new QHBoxLayout;
    Top->addWidget(new QLabel(u"Zegar bazowy: "_s, FWidget));
    Top->addWidget(FName);
    Top->addStretch();
    auto *Layout = new QVBoxLayout(FWidget);
    Layout->setContentsMargins(0, 4, 0, 0);
    Layout->addLayout(Top);
    Layout->addWidget(FList, 1);
    ClockChanged();
}

TClockListPage::~TClockListPage()
{
    // The label, the list and the layouts belong to FWidget and are deleted with it.
    delete FWidget;
}

QWidget *TClockListPage::Widget()
{
    return FWidget;
}

void TClockListPage::ClockChanged()
{
    FName->setText(FClock.Name());
    // Clearing deletes the old rows, so pointers to them must not be kept across a call.
    FList->clear();
    for (const auto &P : FClock.Positions()) {
        QTreeWidgetItem *Item = PositionItem(*P);
        for (const auto &Child : P->Children)
            Item->addChild(PositionItem(*Child));
        FList->addTopLevelItem(Item);
    }
    // New rows start collapsed, so they have to be expanded again after each refill.
    FList->expandAll();
}
