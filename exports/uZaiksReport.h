#pragma once

#include "core/uIntegerList.h"
#include "core/uTDateTime.h"
#include "playlists/uResultSongData.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <utility>

class IPlaylistLibrary;

// One song of the tally: how often it occurs and the first row seen for it.
struct TSongReference
{
    int Count = 1;
    std::unique_ptr<TResultSongData> Entry;
};

// What the report asks of the window that runs it: errors and information with one OK button.
class IZaiksReportMessages
{
public:
    virtual ~IZaiksReportMessages() = default;
    virtual void ShowError(const QString &Text) = 0;
    virtual void ShowInformation(const QString &Text) = 0;
};

// The report for the authors' society: how often each song was aired (the history of accepted
// days, the current playlist of the others) in a range of days, one line per song with its
// rights holders, length and count. The report
// dialog keeps one for its life and forwards dates, typing and "Generuj". Main thread only.
class TZaiksReport
{
public:
    enum class TResult { Written, NoData, Failed };

    explicit TZaiksReport(IPlaylistLibrary *Library = nullptr);

    // ---- Dates and the proposed file name
    // Both dates of the dialog; they may come in either order.
    void SetDates(TDateTime From, TDateTime To);
    TDateTime FromDate() const { return FFrom <= FTo ? FFrom : FTo; }
    TDateTime ToDate() const { return FFrom <= FTo ? FTo : FFrom; }
    QString ProposedFileName() const;
    // Whether a date change refills the file name field.
    bool AutoNaming() const { return FAutoNaming; }
    // After each key typed in the file name field.
    void FileNameEdited(const QString &Text);
    // Whether "Generuj" may be pressed.
    static bool CanGenerate(const QString &FileName) { return !FileName.isEmpty(); }

    // ---- The report
    TResult Generate(const QString &FileName, IZaiksReportMessages &Messages);
    void ClearTally() { FTally.Clear(); }
    // The day's history file when the day is accepted, otherwise its current playlist.
    void AddDay(TDateTime Day);
    void AddEntry(std::unique_ptr<TResultSongData> Entry);
    // One line per reported song, in ascending order of song id.
    QStringList ReportLines() const;
    const TIntegerObjectList<TSongReference> &Tally() const { return FTally; }

private:
    using TSongsByName = std::multimap<std::pair<QString, QString>, int>;
    void AddHistoryDay(const QString &FileName, TDateTime Day);
    TSongsByName SongsByName() const;
    // The song aired at Moment under these names; -1 when the library has none of them.
    int HistorySongId(const QString &Artist, const QString &Title, TDateTime Moment) const;

    IPlaylistLibrary *FLibrary;
    std::optional<TSongsByName> FSongsByName; // built at the first accepted day of a run
    TIntegerObjectList<TSongReference> FTally{true, true};
    TDateTime FFrom = 0;
    TDateTime FTo = 0;
    bool FAutoNaming = true;
};

// The date as the report's file name shows it ("dd.MM.yyyy").
QString ZaiksDateText(TDateTime Day);
