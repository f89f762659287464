#pragma once

#include "generation/uDaySummaryTasks.h"
#include "playlists/uResultModel.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QTimer;
class QVBoxLayout;

// One requirement of the summary: hours, achieved share, caption, required share and status.
class TQRSummaryItemFrame : public QFrame
{
    Q_OBJECT
public:
    TQRSummaryItemFrame(const TQRequirement &Requirement, QWidget *Parent);
    // -1 for an unknown share.
    void SetAchieved(int Percent);
    int RequirementId() const { return FId; }
    int Required() const { return FRequired; }
    int Achieved() const { return FAchieved; }
    // Shown only when both shares are known.
    bool StatusShown() const;
    bool StatusOk() const { return FAchieved >= FRequired; }

    QLabel *lblHours = nullptr;
    QLabel *lblAchieved = nullptr;
    QLabel *lblCaption = nullptr;
    QLabel *lblRequired = nullptr;
    QLabel *imgStatus = nullptr;

private:
    int FId;
    int FRequired;
    int FAchieved = -1;
};

// One line under "Podsumowanie": a count and a clock item name.
class TCountSummaryItemFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TCountSummaryItemFrame(QWidget *Parent);
    void SetLine(int Count, const QString &Title, const QColor &CountColor);
    QLabel *lblCount = nullptr;
    QLabel *lblTitle = nullptr;
};

// The day summary docked beside a pending playlist: how far the day meets each quantitative
// requirement and how many positions each clock item has. The numbers come from the summary
// tasks, which run on the panel's own worker; a 50 ms timer on the main thread collects them.
class TDaySummaryForm : public QFrame
{
    Q_OBJECT
public:
    explicit TDaySummaryForm(QWidget *Parent = nullptr, std::unique_ptr<TDaySummaryTasks> Tasks = {});
    ~TDaySummaryForm() override;

    void RebuildRequirements();
    void ShowRequirementStat(const TQRequirementStat &Stat);
    // Lines "name=count", the highest count first.
    void ShowCounts(const QStringList &Lines);
    void ClearAchieved();

    // Follows Model: its changes clear and recompute the summary (nullptr detaches).
    void Attach(TResultModel *Model);
    // Starts the summary tasks over Rows.
    void Recompute(const QList<const TResultSongData *> &Rows);
    // Collects finished results now (the timer does it every 50 ms).
    void CollectResults();
    bool Pending() const { return FTasks->Pending(); }

    QLabel *lblChange = nullptr;
    QList<TQRSummaryItemFrame *> RequirementLines() const { return FRequirementLines; }
    QList<TCountSummaryItemFrame *> CountLines() const { return FCountLines; }
    QLabel *lblNoRequirements = nullptr;
    QLabel *lblEmptyList = nullptr;

private:
    class TListener;

    std::unique_ptr<TDaySummaryTasks> FTasks;
    std::shared_ptr<TListener> FListener;
    TResultModel *FModel = nullptr;
    QTimer *FTimer = nullptr;
    QVBoxLayout *FRequirementsBox = nullptr;
    QVBoxLayout *FCountsBox = nullptr;
    QList<TQRSummaryItemFrame *> FRequirementLines;
    QList<TCountSummaryItemFrame *> FCountLines;
};
