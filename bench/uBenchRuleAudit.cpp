// The rule check at station size: one whole day as "check" runs it (its playlist, clock and the
// plays before it included), and the picker's rule column for 5,000 candidates of a position.
#include "bench/uBenchRuleAudit.h"

#include "bench/uBenchProcess.h"
#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "generation/uRuleAudit.h"
#include "playlists/uResultModel.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int PickerCandidates = 5000;

// Where the time of one check goes: reading the playlist, the plays before the day, the passes.
void ReportPhases(TCliOutput &Io, TDateTime Day)
{
    QElapsedTimer Phase;
    Phase.start();
    TResultModel Playlist;
    if (!Playlist.LoadCurrentFile(ExistingDayFileName(TDayFileKind::Current, Day)))
        return;
    TRuleAudit Audit(Day);
    Audit.SetRows(AuditRows(Playlist));
    const double Read = Since(Phase);
    Phase.restart();
    Audit.LoadPlays();
    const double Plays = Since(Phase);
    Phase.restart();
    Audit.Check();
    Io.Out << u"  w tym: play lista %1 s, odtworzenia przed dniem %2 s, sprawdzenie %3 s\n"_s.arg(
                  QString::number(Read, 'f', 3), QString::number(Plays, 'f', 3), QString::number(Since(Phase), 'f', 3))
           << Qt::flush;
}

// What opening the picker on a music position in the middle of the day adds: the rest of the
// day set up, then every candidate judged, ordered and given its column text.
bool BenchPickerColumn(TDateTime Day, const TBenchReport &Report)
{
    auto Playlist = std::make_unique<TResultModel>();
    if (!Playlist->LoadCurrentFile(ExistingDayFileName(TDayFileKind::Current, Day)))
        return false;
    Playlist->SetDay(Day);
    int Line = Playlist->LineCount() / 2;
    while (Line < Playlist->LineCount() && (Playlist->Line(Line)->Blank || Playlist->Line(Line)->Empty))
        ++Line;
    if (Line >= Playlist->LineCount())
        return false;
    std::vector<TDBSong> Songs;
    SongsModule->ForEachSong([&Songs](TDBSong &Song) {
        if (int(Songs.size()) < PickerCandidates && Song.Category == u"1"_s)
            Songs.push_back(Song);
    });
    std::vector<const TDBSong *> Candidates;
    for (const TDBSong &Song : Songs)
        Candidates.push_back(&Song);

    QElapsedTimer T;
    T.start();
    TPickerRules Rules(*Playlist, Line);
    const std::vector<int> Order = Rules.Order(Candidates);
    int Clean = 0;
    for (const int I : Order)
        Clean += Rules.Text(*Candidates[size_t(I)]).isEmpty() ? 1 : 0;
    Report(u"Kolumna reguł wyboru utworu, %1 kandydatów (%2 bez naruszeń)"_s.arg(Candidates.size()).arg(Clean),
           Since(T), u"≤ 0,200 s"_s);
    return true;
}

} // namespace

bool BenchRuleAudit(TCliOutput &Io, const QDate &Date, const TBenchReport &Report)
{
    TCliSession Session(Io);
    const TDateTime Day = EncodeDate(Date);
    double Best = 1e9;
    TDayAudit Audit;
    for (int I = 0; I < 3; ++I) {
        QElapsedTimer T;
        T.start();
        Audit = AuditDay(Day);
        Best = std::min(Best, Since(T));
    }
    if (!Audit.Ok) {
        Io.Err << Audit.Error << u'\n';
        return false;
    }
    Report(u"Sprawdzenie reguł dnia (%1 pozycji, %2 naruszeń, najlepszy z 3)"_s.arg(Audit.Rows.size())
               .arg(Audit.Findings.size()),
           Best, u"≤ 0,200 s"_s);
    ReportPhases(Io, Day);
    if (!BenchPickerColumn(Day, Report)) {
        Io.Err << u"Kolumna reguł wyboru utworu: play lista dnia bez pozycji z utworem\n"_s;
        return false;
    }
    return true;
}
