#pragma once

#include "playlists/uDayHistoryView.h"

#include <QWidget>

class QLabel;
class QTreeWidget;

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

private:
    QTreeWidget *lvHistory = nullptr;
    QLabel *lblMissing = nullptr;
};
