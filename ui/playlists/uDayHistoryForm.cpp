/*
 * Shows an accepted day as a read-only list and checks its plays against the day's rules on
 * request. ShowHistory fills the list and keeps the day and its lines, and CheckRules uses both to
 * audit the day and to match the plays to what is on screen. A finding chosen in the panel comes
 * back through SelectPlay, which looks up the list line of that play. List items and FLines share
 * one order, so an index into one is valid for the other.
 */
#include "ui/playlists/uDayHistoryForm.h"

#include "core/uArUtils.h"
#include "ui/playlists/uAuditPanel.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int LineHeight = 22;

// Answers the size hint on request, which gives lines a height of 22 pixels whatever the font,
// with no hint stored per item and column.
class THistoryItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    QVariant data(int Column, int Role) const override
    {
        if (Role == Qt::SizeHintRole)
            return QSize(-1, LineHeight);
        return QTreeWidgetItem::data(Column, Role);
    }
};

} // namespace

TDayHistoryForm::TDayHistoryForm(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(u"TDayHistoryForm"_s);
    lvHistory = new QTreeWidget(this);
    lvHistory->setObjectName(u"lvHistory"_s);
    lvHistory->setRootIsDecorated(false);
    lvHistory->setUniformRowHeights(true);
    lvHistory->setAllColumnsShowFocus(true);
    lvHistory->setAlternatingRowColors(true);
    lvHistory->setHeaderLabels(ColumnTitles());
    const int Widths[] = {110, 220, 300, 110};
    for (int C = 0; C < 4; ++C)
        lvHistory->header()->resizeSection(C, Widths[C]);
    lblMissing = new QLabel(this);
    lblMissing->setObjectName(u"lblMissing"_s);
    lblMissing->setAlignment(Qt::AlignCenter);
    lblMissing->hide();
    acnCheckRules = CheckRulesAction(this);
    connect(acnCheckRules, &QAction::triggered, this, &TDayHistoryForm::CheckRules);
    // ActionsContextMenu builds the menu from the list's own actions, so the action has to be
    // added to the list although the form owns it.
    lvHistory->addAction(acnCheckRules);
    lvHistory->setContextMenuPolicy(Qt::ActionsContextMenu);
    FAuditPanel = new TAuditPanel(this);
    FAuditPanel->hide();
    connect(FAuditPanel, &TAuditPanel::LineChosen, this, &TDayHistoryForm::SelectPlay);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(lvHistory, 1);
    Layout->addWidget(lblMissing, 1);
    Layout->addWidget(FAuditPanel);
}

void TDayHistoryForm::CheckRules()
{
    // FDay is 0 until a day is shown and again after Clear, so there is nothing to check then.
    if (FDay <= 0)
        return;
    TDayAudit Audit = AuditDay(FDay, FAuditPanel->History(), FAuditPanel->Songs());
    // The server keeps plays to the minute; the findings show the starts the list shows.
    for (TAuditRow &Row : Audit.Rows)
        if (const int Line = HistoryLineOfPlay(FLines, Row); Line >= 0)
            Row.Start = TimeTextToMs(FLines.at(Line).Hour);
    // Findings carry their own copies of the start times, so they need the same correction as the
    // rows. If the server has 10:15 and the list line reads 10:15:42, both end up with 10:15:42.
    // An index outside Rows leaves the finding's time as AuditDay gave it.
    for (TRuleFinding &Finding : Audit.Findings) {
        if (Finding.Row >= 0 && Finding.Row < int(Audit.Rows.size()))
            Finding.Start = Audit.Rows[size_t(Finding.Row)].Start;
        if (Finding.OtherRow >= 0 && Finding.OtherRow < int(Audit.Rows.size()))
            Finding.OtherStart = Audit.Rows[size_t(Finding.OtherRow)].Start;
    }
    // Kept with the corrected starts, because SelectPlay later searches the lines with these rows.
    FAuditRows = Audit.Rows;
    FAuditPanel->ShowFindings(Audit.Findings, Audit.Rows);
    // A day that could not be checked must not read as a clean one.
    if (!Audit.Ok)
        FAuditPanel->Summary()->setText(Audit.Error);
}

// Row counts audited plays, not list lines. A play without a line gives no item, and the selection
// then stays where it was.
void TDayHistoryForm::SelectPlay(int Row)
{
    if (Row < 0 || Row >= int(FAuditRows.size()))
        return;
    if (QTreeWidgetItem *Item = lvHistory->topLevelItem(HistoryLineOfPlay(FLines, FAuditRows[size_t(Row)]))) {
        lvHistory->setCurrentItem(Item);
        lvHistory->scrollToItem(Item);
    }
}

QStringList TDayHistoryForm::ColumnTitles() const
{
    return {u"Godzina"_s, u"Wykonawca"_s, u"Tytuł"_s, u"Czas"_s};
}

void TDayHistoryForm::ShowHistory(const TDayHistoryView &View, bool Loaded, const QString &Missing)
{
    lvHistory->clear();
    // Earlier findings describe the day shown before, so the panel closes until the next check.
    FAuditPanel->hide();
    FDay = FileNameToDate(QFileInfo(View.FileName()).fileName());
    FLines = View.Lines();
    QList<QTreeWidgetItem *> Items;
    for (const TDayHistoryView::TLine &Line : View.Lines()) {
        auto *Item = new THistoryItem(QStringList{Line.Hour, Line.Artist, Line.Title, Line.Time});
        if (Line.Blank)
            for (int C = 0; C < 4; ++C)
                Item->setForeground(C, QColor(0x60, 0x60, 0x60));
        Items.append(Item);
    }
    lvHistory->addTopLevelItems(Items);
    lvHistory->setVisible(Loaded);
    lvHistory->setFrameShape(QFrame::NoFrame);
    lblMissing->setText(Missing);
    lblMissing->setVisible(!Loaded);
}

void TDayHistoryForm::Clear()
{
    lvHistory->clear();
    FAuditPanel->hide();
    // A zero day turns CheckRules off while no history is shown.
    FDay = 0;
    FLines.clear();
    lblMissing->hide();
    lvHistory->show();
}
