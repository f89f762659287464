#pragma once

#include "generation/uStatisticsModel.h"

#include <QDialog>

#include <memory>

class QChart;
class QChartView;
class QCategoryAxis;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScatterSeries;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QValueAxis;
class QWidget;

// "Statystyka": when chosen songs or artists were played over one week or one month, one
// point per play (day across, hour of the day up), with the list of plotted entries. Used as a
// modal window, embedded chart-only in the library windows, and twice in the day statistics.
class TStatistcForm : public QDialog
{
    Q_OBJECT
public:
    // Without Stats the view keeps a play history of its own.
    explicit TStatistcForm(QWidget *Parent = nullptr, std::shared_ptr<THistoryStats> Stats = {});
    ~TStatistcForm() override;

    void ShowList(const QList<TStatEntry> &Entries, bool Reset);
    void SetPeriod(TDateTime Date);
    void SetMode(TStatisticsModel::TMode Mode);
    void SetKind(TStatisticsModel::TKind Kind);
    // List, splitter, bottom panel and print button hidden; month mode, this month.
    void EmbedChartOnly(TStatisticsModel::TKind Kind);
    // Restores the window's place, shows Entries for the month of Date (today when 0), modally.
    int ShowModalFor(TStatisticsModel::TKind Kind, const QList<TStatEntry> &Entries, TDateTime Date);
    void Print();
    // Inside another window, which brings its own close button.
    void HideBottomPanel();

    const TStatisticsModel &Model() const { return FModel; }
    // One series per entry; attached to the chart while the entry is shown.
    QScatterSeries *SeriesOf(int Index) const;
    bool SeriesAttached(int Index) const;

    QComboBox *cmbMode = nullptr;
    QLabel *lblPeriodKind = nullptr;
    QLineEdit *edtPeriod = nullptr;
    QToolButton *btnBack = nullptr;
    QToolButton *btnForward = nullptr;
    QDateEdit *dtpDate = nullptr;
    QToolButton *btnPrint = nullptr;
    QChartView *chvChart = nullptr;
    QTreeWidget *lvItems = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void done(int Result) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void BuildTop(QWidget *Top);
    void ShowPeriod();
    void UpdateLabelAngle();
    void RebuildSeries();
    void RefreshPoints();
    void RebuildList();
    void RepaintList();
    void ItemChanged(QTreeWidgetItem *Item, int Column);

    TStatisticsModel FModel;
    QChart *FChart = nullptr;
    QCategoryAxis *FAxisX = nullptr;
    QValueAxis *FAxisY = nullptr;
    QList<QScatterSeries *> FSeries;
    QSplitter *FSplitter = nullptr;
    QWidget *FBottom = nullptr;
    bool FFilling = false;
};
