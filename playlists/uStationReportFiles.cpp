#include "core/uArUtils.h"
#include "core/uTimeUnits.h"
#include "db/uDBSongsModule.h"
#include "playlists/uDayHistoryView.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uStationReport.h"
#include "rules/uArFlowRules.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"

#include <QHash>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int MinutesPerHour = 60;

QString SongKey(const QString &Artist, const QString &Title)
{
    return Artist.toLower() + u'\n' + Title.toLower();
}

struct TLibrary
{
    QList<TStationReport::TSong> Songs;
    // History files name songs only by artist and title; the first song of a pair stands for it.
    QHash<QString, int> ByName;
    QHash<int, int> ArtistGroup;
    QList<TStationReport::TSongFlow> Flow;
};

TLibrary ReadLibrary()
{
    TLibrary L;
    if (!SongsModule)
        return L;
    SongsModule->ForEachArtist([&L](const TDBArtistData &A) { L.ArtistGroup.insert(A.Id, A.FreqGroup); });
    SongsModule->ForEachSong([&L](TDBSong &S) {
        bool Ok = false;
        const int Category = S.Category.toInt(&Ok);
        L.Songs.append({S.Id, Ok ? Category : 1, S.Song_Time, S.Art_Id, S.Title});
        L.Flow.append({S.Id,
                       S.Album_Id,
                       {S.Chars.TypeId, S.Chars.AtmosphereId, S.Chars.TempoId, S.Chars.VocalId, S.Chars.LanguageId},
                       S.Chars.TempoInId,
                       S.Chars.TempoOutId});
    });
    for (const TStationReport::TSong &S : L.Songs) {
        const QString Key = SongKey(SongsModule->ArtistName(S.ArtistId), S.Title);
        if (!L.ByName.contains(Key))
            L.ByName.insert(Key, S.Id);
    }
    return L;
}

bool ReadPending(TDateTime Date, TStationReport::TDay &Day)
{
    return ReadCurrentDay(
        nullptr, false,
        [&Day](std::unique_ptr<TResultSongData> Row) {
            Day.Rows.append({Row->Hour, Row->PlayTime, Row->Blank ? -1 : Row->Song_Id, Row->OwnHour});
        },
        Date);
}

bool ReadAccepted(TDateTime Date, const TLibrary &Library, TStationReport::TDay &Day)
{
    const QString FileName = ExistingDayFileName(TDayFileKind::History, Date);
    TDayHistoryView View;
    if (FileName.isEmpty() || !View.LoadHistoryView(FileName))
        return false;
    int PreviousEnd = -1;
    bool PreviousBlank = false;
    for (const TDayHistoryView::TLine &Line : View.Lines()) {
        const int Start = TimeTextToMs(Line.Hour);
        const int Length = TimeTextToMs(Line.Time);
        const int SongId = Line.Blank ? -1 : Library.ByName.value(SongKey(Line.Artist, Line.Title), -1);
        // The file keeps no mark of the clock's fixed times. Clocks place them on whole minutes.
        // A song lands on a whole minute only by the rarest chance, but an item that follows
        // the news or an advert of whole minutes does; it starts exactly where that one ends.
        const bool Fixed = PreviousEnd < 0 || (Start % MsPerMinute == 0 && !(PreviousBlank && Start == PreviousEnd));
        Day.Rows.append({Start, Length, SongId, Fixed});
        PreviousEnd = Start + Length;
        PreviousBlank = Line.Blank;
    }
    return true;
}

// The least distance between two plays of the artist by its frequency group, in minutes.
std::optional<int> ArtistSeparation(const TLibrary &Library, int ArtistId)
{
    if (!ArFreqGroups)
        return std::nullopt;
    const TArFreqGroup *Group = ArFreqGroups->ArtistGroup(Library.ArtistGroup.value(ArtistId, -1));
    if (!Group || Group->Freq <= 0)
        return std::nullopt;
    return Group->Freq * (Group->FPeriod == TArFreqPeriod::Hours ? MinutesPerHour : MinutesPerDay);
}

} // namespace

TStationReport StationReportFromFiles(TDateTime First, TDateTime Last)
{
    auto Library = std::make_shared<TLibrary>(ReadLibrary());
    TStationReport Report;
    Report.SetLibrary(Library->Songs);
    Report.SetArtistSeparation([Library](int ArtistId) { return ArtistSeparation(*Library, ArtistId); });
    if (ArFlowRules && !ArFlowRules->Empty()) {
        std::array<QList<int>, 5> Order;
        if (ArOptions)
            for (int K = 0; K < 5; ++K)
                for (int I = 0; I < ArOptions->Options(TCharKind(K))->Count(); ++I)
                    Order[size_t(K)] << ArOptions->Options(TCharKind(K))->IdAt(I);
        Report.SetFlowRules(*ArFlowRules, Order);
        Report.SetSongFlow(Library->Flow);
    }
    for (TDateTime Date = std::floor(First); Date <= Last; Date += 1) {
        TStationReport::TDay Day;
        Day.Date = Date;
        if (ReadPending(Date, Day) || ReadAccepted(Date, *Library, Day))
            Report.AddDay(Day);
    }
    return Report;
}
