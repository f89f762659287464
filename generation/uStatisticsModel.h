#pragma once

#include "core/uTDateTime.h"
#include "generation/uHistoryStats.h"
#include "playlists/uResultModel.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <memory>

// One plotted song or artist of the play-history view.
struct TStatItem
{
    int Id = -1;
    QString Name;
    bool Alias = false;
    quint32 Color = 0; // 0x00BBGGRR, as the palette is given
    bool Shown = true; // its points are on the chart
    int PlayCount = 0;
    QList<QPointF> Points; // x: days from the period's first day, y: hour of the day
};

// What the play-history view shows: the plays of chosen songs or artists over one week or one
// month. The window draws what this holds. Main thread only.
class TStatisticsModel
{
public:
    enum class TKind { Songs = 0, Artists = 1 };
    enum class TMode { Weeks = 0, Months = 1 };

    // Without Stats the model keeps a history of its own over the program's library.
    explicit TStatisticsModel(std::shared_ptr<THistoryStats> Stats = {});

    TKind Kind() const { return FKind; }
    void SetKind(TKind Kind) { FKind = Kind; }
    TMode Mode() const { return FMode; }
    void SetMode(TMode Mode);

    // The month or the week (Monday to the following Monday, 23:59) holding Date; reloads.
    void SetPeriod(TDateTime Date);
    bool HasPeriod() const { return FStart != 0; }
    TDateTime Start() const { return FStart; }
    TDateTime End() const { return FEnd; }
    // One month or 7 days back (-1) or forward (+1).
    void Move(int Direction);
    QString PeriodText() const;
    // One label per day from the start to the day of the end.
    QStringList AxisLabels() const;

    // Entries as the playlist lists them (an alias artist follows its artist). With Reset, the
    // same ids in the same order change nothing (false); otherwise the
    // entries are replaced, each with the next palette colour, and the plays reloaded.
    bool ShowList(const QList<TStatEntry> &Entries, bool Reset);
    const QList<TStatItem> &Items() const { return FItems; }
    // Check boxes make sense only with two entries or more.
    bool Checkable() const { return FItems.size() >= 2; }
    void SetShown(int Index, bool Shown);

    // Loads the period and the plays of every shown entry.
    void Reload();

    static const QList<quint32> &Palette();

private:
    void LoadPoints(TStatItem &Item);

    std::shared_ptr<THistoryStats> FStats;
    TKind FKind = TKind::Songs;
    TMode FMode = TMode::Months;
    TDateTime FStart = 0;
    TDateTime FEnd = 0;
    QList<TStatItem> FItems;
    int FPaletteIndex = -1;
};

// The play moment of a history text ("dd.MM.yyyy HH:mm:ss" or a bare date); false when it is
// none.
bool ParsePlayMomentText(const QString &Text, QDateTime &Moment);
