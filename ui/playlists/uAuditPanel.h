#pragma once

#include "generation/uRuleAudit.h"

#include <QWidget>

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
    QTreeWidget *List() const { return lvFindings; }
    QLabel *Summary() const { return lblSummary; }

Q_SIGNALS:
    void LineChosen(int Line);

private:
    QLabel *lblSummary = nullptr;
    QTreeWidget *lvFindings = nullptr;
};
