#pragma once

#include "generation/uRuleAudit.h"
#include "playlists/uDayHistoryView.h"

#include <QWidget>

class QAction;
class QLabel;
class QTreeWidget;
class TAuditPanel;

// The accepted day, read-only: four columns (hour, artist, title, time). When the day's history
// file could not be read the list gives way to a line saying so.
class TDayHistoryForm : public QWidget
{
    Q_OBJECT

public:
    explicit TDayHistoryForm(QWidget *Parent = nullptr);

    // Shows the lines of View, or Missing when View did not load.
    void ShowHistory(const TDayHistoryView &View, bool Loaded, const QString &Missing);
    void Clear();

    QTreeWidget *List() const { return lvHistory; }
    QLabel *MissingLabel() const { return lblMissing; }
    // Column titles and the texts of the lines, as printed.
    QStringList ColumnTitles() const;

    // "Sprawdź regułę dnia": the accepted day's plays, as the server holds them, checked.
    void CheckRules();
    TAuditPanel *AuditPanel() const { return FAuditPanel; }
    QAction *acnCheckRules = nullptr;

private:
    void SelectPlay(int Row);

    QTreeWidget *lvHistory = nullptr;
    QLabel *lblMissing = nullptr;
    TAuditPanel *FAuditPanel = nullptr;
    TDateTime FDay = 0;
    std::vector<TAuditRow> FAuditRows;
    QList<TDayHistoryView::TLine> FLines;
};
