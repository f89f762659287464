// The rule check at station size: one whole day as "check" runs it (its playlist, clock and the
// plays before it included), and the picker's rule column for 5,000 candidates of a position.
#include "bench/uBenchRuleAudit.h"

#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "generation/uRuleAudit.h"
#include "playlists/uResultModel.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int PickerCandidates = 5000;

void Report(QTextStream &Out, const QString &What, double Seconds, const QString &Limit)
{
    Out << u"%1: %2 s (cel %3)\n"_s.arg(What, -48).arg(QString::number(Seconds, 'f', 3), Limit) << Qt::flush;
}

double Since(const QElapsedTimer &T)
{
    return double(T.nsecsElapsed()) / 1e9;
}

} // namespace

void BenchRuleAudit(QTextStream &Out, TCliOutput &Io, const QDate &Date)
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
        return;
    }
    Report(Out,
           u"Sprawdzenie reguł dnia (%1 pozycji, %2 naruszeń, najlepszy z 3)"_s.arg(Audit.Rows.size())
               .arg(Audit.Findings.size()),
           Best, u"≤ 0,200 s"_s);

    // Where the time goes: reading the playlist, the plays before the day, the two passes.
    QElapsedTimer Phase;
    Phase.start();
    TResultModel Playlist;
    if (!Playlist.LoadCurrentFile(ExistingDayFileName(dfCurrent, Day)))
        return;
    TRuleAudit Picker(Day);
    Picker.SetRows(AuditRows(Playlist));
    const double Read = Since(Phase);
    Phase.restart();
    Picker.LoadPlays();
    const double Plays = Since(Phase);
    Phase.restart();
    Picker.Check();
    Out << u"  w tym: play lista %1 s, odtworzenia przed dniem %2 s, sprawdzenie %3 s\n"_s.arg(
        QString::number(Read, 'f', 3), QString::number(Plays, 'f', 3), QString::number(Since(Phase), 'f', 3));

    // The picker for a music position in the middle of the day: the rest of the day is set up
    // once, then every candidate is judged.
    const int Row = int(Picker.Rows().size()) / 2;
    std::vector<TDBSong> Candidates;
    SongsModule->ForEachSong([&Candidates](TDBSong &Song) {
        if (int(Candidates.size()) < PickerCandidates && Song.Category == u"1"_s)
            Candidates.push_back(Song);
    });
    QElapsedTimer T;
    T.start();
    int Clean = 0;
    for (const TDBSong &Song : Candidates)
        Clean += Picker.CandidateRules(Row, Song).empty() ? 1 : 0;
    Report(Out, u"Reguły %1 kandydatów w wyborze utworu (%2 bez naruszeń)"_s.arg(Candidates.size()).arg(Clean),
           Since(T), u"≤ 0,200 s"_s);
}
