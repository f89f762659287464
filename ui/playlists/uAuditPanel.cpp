/*
 * Lists the rule findings of one day and reports which one the user picked. ShowFindings turns
 * each finding into a list line that carries its row number, and a click or activation sends that
 * number out through LineChosen. The owner decides what the number refers to, so the panel needs
 * no knowledge of the list above it. The sources set by SetSources are only stored here; the owner
 * reads them back when it runs the check.
 */
#include "ui/playlists/uAuditPanel.h"

#include "core/uArUtils.h"
#include "ui/core/uDialogParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAuditPanel::TAuditPanel(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(u"TAuditPanel"_s);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(u"lblAuditSummary"_s);
    auto *Close = new QToolButton(this);
    Close->setObjectName(u"btnAuditClose"_s);
    Close->setText(u"Zamknij"_s);
    Close->setAutoRaise(true);
    connect(Close, &QToolButton::clicked, this, &QWidget::hide);

    lvFindings = new QTreeWidget(this);
    lvFindings->setObjectName(u"lvFindings"_s);
    lvFindings->setRootIsDecorated(false);
    lvFindings->setAllColumnsShowFocus(true);
    lvFindings->setHeaderLabels({u"Godzina"_s, u"Utwór"_s, u"Reguła"_s, u"Koliduje z"_s});
    lvFindings->header()->resizeSection(0, 100);
    lvFindings->header()->resizeSection(1, 300);
    lvFindings->header()->resizeSection(2, 340);
    // The day's list stays the main thing on the page: the findings start small and scroll;
    // the splitter above them gives them more room when asked.
    lvFindings->setMinimumHeight(60);
    // The number comes from the finding's Row, stored under UserRole in column 0, and not from the
    // position in the list, because several findings may name the same row.
    const auto Choose = [this](QTreeWidgetItem *Item) {
        if (Item)
            Q_EMIT LineChosen(Item->data(0, Qt::UserRole).toInt());
    };
    connect(lvFindings, &QTreeWidget::itemClicked, this, Choose);
    connect(lvFindings, &QTreeWidget::itemActivated, this, Choose);

    auto *Top = new QHBoxLayout;
    Top->addWidget(lblSummary, 1);
    Top->addWidget(Close);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 4, 0, 0);
    Layout->addLayout(Top);
    Layout->addWidget(lvFindings);
}

void TAuditPanel::ShowFindings(const std::vector<TRuleFinding> &Findings, const std::vector<TAuditRow> &Rows)
{
    lvFindings->clear();
    for (const TRuleFinding &F : Findings) {
        // Rows must be the set the findings were made from, since OtherPlayText is given it to
        // describe the play a finding collides with.
        auto *Item =
            new QTreeWidgetItem(lvFindings, {MsToHHMMSSmmm(F.Start), F.Song, F.Text(), OtherPlayText(F, Rows)});
        Item->setData(0, Qt::UserRole, F.Row);
    }
    lblSummary->setText(Findings.empty() ? u"Reguły dnia: bez naruszeń."_s
                                         : u"Reguły dnia: naruszenia %1."_s.arg(Findings.size()));
    // A clean day needs only the line that says so.
    lvFindings->setVisible(!Findings.empty());
    // Sets a starting point for the keyboard. This raises neither itemClicked nor itemActivated,
    // so LineChosen stays silent and the selection in the day's list does not move.
    if (!Findings.empty())
        lvFindings->setCurrentItem(lvFindings->topLevelItem(0));
    show();
}

// Leaves the panel's visibility as it is; an owner that wants it gone hides it as well.
void TAuditPanel::Clear()
{
    lvFindings->clear();
    lblSummary->clear();
}

void TAuditPanel::SetSources(IPlayHistoryPtr History, ISongSourcePtr Songs)
{
    FHistory = std::move(History);
    FSongs = std::move(Songs);
}

QAction *CheckRulesAction(QWidget *Owner)
{
    return KeyAction(Owner, u"acnCheckRules"_s, u"Sprawdź regułę dnia"_s, QKeySequence(u"Ctrl+Shift+R"_s));
}
