#pragma once

#include "generation/uRuleAudit.h"

#include <QWidget>

class QAction;
class QLabel;
class QTreeWidget;

// The findings of "Sprawdź regułę dnia", docked below a day's list: one line per broken rule;
// clicking a finding (or Enter on it) asks for its line to be selected.
class TAuditPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TAuditPanel(QWidget *Parent = nullptr);

    void ShowFindings(const std::vector<TRuleFinding> &Findings, const std::vector<TAuditRow> &Rows);
    // No findings and no summary: the list they described is gone.
    void Clear();
    // Where the check reads plays and songs; the server and the library when empty.
    void SetSources(IPlayHistoryPtr History, ISongSourcePtr Songs);
    const IPlayHistoryPtr &History() const { return FHistory; }
    const ISongSourcePtr &Songs() const { return FSongs; }
    QTreeWidget *List() const { return lvFindings; }
    QLabel *Summary() const { return lblSummary; }

Q_SIGNALS:
    void LineChosen(int Line);

private:
    QLabel *lblSummary = nullptr;
    QTreeWidget *lvFindings = nullptr;
    IPlayHistoryPtr FHistory;
    ISongSourcePtr FSongs;
};

// "Sprawdź regułę dnia" (Ctrl+Shift+R) of a day's window, an action of Owner.
QAction *CheckRulesAction(QWidget *Owner);
