#pragma once

#include "playlists/uResultModel.h"
#include "ui/generation/uStatistcForm.h"

#include <QDialog>

class QTabWidget;

// "Statystyka" of the day playlist: the selected songs on "Utwory" and their artists on
// "Wykonawcy", one shared play history behind both. A single non-modal instance that follows
// the playlist's selection until it is closed.
class TASHistoryForm : public QDialog
{
    Q_OBJECT
public:
    explicit TASHistoryForm(QWidget *Parent = nullptr, std::shared_ptr<THistoryStats> Stats = {});
    ~TASHistoryForm() override;

    void ShowFor(const QList<TStatEntry> &Songs, const QList<TStatEntry> &Artists, TDateTime Day);

    QTabWidget *pgcTabs = nullptr;
    TStatistcForm *SongsView = nullptr;
    TStatistcForm *ArtistsView = nullptr;

protected:
    void done(int Result) override;

private:
    void TabChanged(int Index);

    std::shared_ptr<THistoryStats> FStats;
    bool FHasPeriod = false;
    TDateTime FPeriod = 0;
    TStatisticsModel::TMode FMode = TStatisticsModel::TMode::Months;
    int FShownTab = 0;
};

// The open instance, nullptr when none.
TASHistoryForm *ASHistoryForm();
// Opens the instance when needed and shows Lists for Day; the playlist window calls it on
// "Statystyki" and again whenever its selection changes while the window is open.
void ShowASHistory(QWidget *Parent, const TStatLists &Lists, TDateTime Day);
