/*
 * Works out how a set of broadcast days turned out and words the result as Polish text lines. The
 * setters only store songs, rules and days, so they may be called in any order, but all of them
 * must come before a query, since each figure is computed afresh from what is stored at that
 * moment. The repeat and rotation figures go through one flattened list of plays that joins rows
 * to library songs on a minute scale running across days. The range, completeness, run and
 * transition figures walk each day's rows instead and rely on their being sorted by start. Lines
 * calls the other queries and formats what they return.
 */
#include "playlists/uStationReport.h"

#include "core/uArUtils.h"
#include "core/uTimeUnits.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Sorts its own copy, so the caller's list keeps its order. An even count averages the two middle
// values: 1, 2, 4, 9 gives (2 + 4) / 2.0 = 3. An empty list gives 0.
double Median(QList<int> Values)
{
    if (Values.isEmpty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const qsizetype Mid = Values.size() / 2;
    return Values.size() % 2 ? Values.at(Mid) : (Values.at(Mid - 1) + Values.at(Mid)) / 2.0;
}

QString Percent(double Value)
{
    return QString::number(Value, 'f', 1) + u" %"_s;
}

// "+0:02" / "-1:05": how far a range ran over or fell short.
QString Deviation(int Ms)
{
    // Rounds to whole seconds first and splits afterwards, so the seconds part never reads 60. The
    // sign comes from the unrounded value: -400 ms reads "-0:00".
    const int Seconds = int(std::lround(std::abs(Ms) / 1000.0));
    return (Ms < 0 ? u"-"_s : u"+"_s) + u"%1:%2"_s.arg(Seconds / 60).arg(Seconds % 60, 2, 10, QChar(u'0'));
}

QString DayText(TDateTime Date)
{
    return DecodeDate(Date).toString(u"dd.MM.yyyy"_s);
}

} // namespace

void TStationReport::SetLibrary(const QList<TSong> &Songs)
{
    // The new library replaces the old one whole. When an id occurs twice in the list, the later
    // song wins.
    FSongs.clear();
    for (const TSong &S : Songs)
        FSongs.insert(S.Id, S);
}

void TStationReport::AddDay(const TDay &Day)
{
    // Sorts a copy by start, because ranges, runs and repeats all depend on that order. The sort
    // is stable, so rows with the same start keep the order they were given in. A second day with
    // the same date replaces the first.
    TDay Sorted = Day;
    std::stable_sort(Sorted.Rows.begin(), Sorted.Rows.end(),
                     [](const TRow &A, const TRow &B) { return A.StartMs < B.StartMs; });
    FDays.insert(Sorted.Date, Sorted);
}

// Null when the library has no such song. The pointer leads into FSongs, so it must not be kept
// past the next SetLibrary.
const TStationReport::TSong *TStationReport::Song(int Id) const
{
    const auto It = FSongs.constFind(Id);
    return It == FSongs.constEnd() ? nullptr : &It.value();
}

// Flattens the days into one list, dropping rows whose song is not in the library. The entries
// point into FDays and FSongs, so the list is for use within one query and must not outlive a
// change to either.
QList<TStationReport::TPlay> TStationReport::Plays() const
{
    QList<TPlay> Result;
    if (FDays.isEmpty())
        return Result;
    const TDateTime First = FDays.firstKey();
    for (const TDay &Day : FDays) {
        // Counts calendar days from the first one, so a missing day still takes up its 24 hours. A
        // play at 01:00 on the day after the first gets minute 1440 + 60 = 1500, which lets
        // repeats be measured across midnight. Starts are rounded to the nearest minute, so gaps
        // are not exact to the second.
        const qint64 Base = qint64(std::llround(Day.Date - First)) * MinutesPerDay;
        for (const TRow &Row : Day.Rows)
            if (const TSong *S = Song(Row.SongId))
                Result.append({Base + std::lround(double(Row.StartMs) / MsPerMinute), &Day, &Row, S});
    }
    return Result;
}

// Keeps its own copy of the rules, so later changes to the caller's object do not reach the
// report. Until this is called FFlow is null, which is how the flow queries know that there is
// nothing to measure.
void TStationReport::SetFlowRules(const TArFlowRules &Rules, std::array<QList<int>, 5> OptionOrder)
{
    FFlow = std::make_shared<const TArFlowRules>(Rules);
    FOptionOrder = std::move(OptionOrder);
}

void TStationReport::SetSongFlow(const QList<TSongFlow> &Songs)
{
    FSongFlow.clear();
    for (const TSongFlow &S : Songs)
        FSongFlow.insert(S.Id, S);
}

// Never null: a song without flow data gets a shared entry with every id at -1, so callers may
// dereference the result unchecked.
const TStationReport::TSongFlow *TStationReport::FlowOf(int Id) const
{
    static const TSongFlow Unknown;
    const auto It = FSongFlow.constFind(Id);
    return It == FSongFlow.constEnd() ? &Unknown : &*It;
}

namespace {

int WholeOption(const TStationReport::TSongFlow &S, TCharKind Kind)
{
    // A kind numbered outside the five stored options reads as -1, the same as an option that is
    // not set.
    const int K = CharKindNumber(Kind);
    return K >= 0 && K < int(S.Options.size()) ? S.Options[size_t(K)] : -1;
}

// As the generation reads them: the intro's and the ending's tempo when set, the song's otherwise.
int IntroOption(const TStationReport::TSongFlow &S, TCharKind Kind)
{
    return Kind == TCharKind::Tempo && S.TempoIn >= 0 ? S.TempoIn : WholeOption(S, Kind);
}
int EndingOption(const TStationReport::TSongFlow &S, TCharKind Kind)
{
    return Kind == TCharKind::Tempo && S.TempoOut >= 0 ? S.TempoOut : WholeOption(S, Kind);
}

} // namespace

// Rows without a song (blanks, positions left empty) and songs of categories that are no
// music neither count in a run nor break it.
QList<TStationReport::TRunFigures> TStationReport::LongestRuns() const
{
    QList<TRunFigures> Result;
    if (!FFlow)
        return Result;
    const QList<int> &Music = FFlow->MusicCategories();
    for (int I = 0; I < FFlow->Count(); ++I) {
        const TArFlowRule &Rule = FFlow->RuleAt(I);
        if (Rule.Kind != TFlowRuleKind::Run)
            continue;
        // Starts at a longest run of 0, so a run rule that no song matches still gets its entry.
        TRunFigures F{Rule.Name, Rule.Limit, 0, 0, 0};
        for (const TDay &Day : FDays) {
            // Each day is drawn on its own: a run is counted within its day.
            int Run = 0;
            for (const TRow &Row : Day.Rows) {
                const TSong *S = Song(Row.SongId);
                if (!S || !Music.contains(S->Category))
                    continue;
                // A music song that does not match ends the run. Match, match, other, match counts
                // 1, 2, 0, 1, and the longest is 2, dated at the second song. The comparison below
                // is strict, so of equally long runs the earliest is kept.
                Run = Rule.RunMatches(WholeOption(*FlowOf(S->Id), Rule.Characteristic)) ? Run + 1 : 0;
                if (Run > F.Longest)
                    F = {Rule.Name, Rule.Limit, Run, Day.Date, Row.StartMs};
            }
        }
        Result.append(F);
    }
    return Result;
}

QList<TStationReport::TRepeat> TStationReport::BrokenTransitions() const
{
    QList<TRepeat> Result;
    if (!FFlow)
        return Result;
    const QList<int> &Music = FFlow->MusicCategories();
    for (const TDay &Day : FDays) {
        // Cleared for each day, so the last song of one day is not compared with the first of the
        // next.
        const TSongFlow *Before = nullptr;
        for (const TRow &Row : Day.Rows) {
            const TSong *S = Song(Row.SongId);
            // Anything between two songs, a jingle as much as the news, frees the step.
            if (!S || !Music.contains(S->Category)) {
                Before = nullptr;
                continue;
            }
            if (Before)
                for (int I = 0; I < FFlow->Count(); ++I) {
                    const TArFlowRule &Rule = FFlow->RuleAt(I);
                    const TCharKind Kind = Rule.Characteristic;
                    // The kind has to be tested first: its number indexes FOptionOrder, and at()
                    // throws when the index is out of range.
                    if (FlowCharacteristic(Kind) &&
                        Rule.BreaksTransition(EndingOption(*Before, Kind), IntroOption(*FlowOf(S->Id), Kind),
                                              FOptionOrder.at(size_t(CharKindNumber(Kind))))) {
                        // Placed at the later song of the pair. The loop stops here so that a step
                        // breaking several rules is reported once; the minute fields have no
                        // meaning for a transition and stay 0.
                        Result.append({Day.Date, Row.StartMs, S->Id, 0, 0});
                        break;
                    }
                }
            Before = FlowOf(S->Id);
        }
    }
    return Result;
}

std::optional<TStationReport::TRepeat> TStationReport::ClosestAlbumRepeat() const
{
    struct TLast
    {
        qint64 Minute;
        int Category;
    };
    QHash<int, TLast> LastOf;
    std::optional<TRepeat> Closest;
    for (const TPlay &P : Plays()) {
        // Songs without an album, or without flow data at all, give -1 and are left out.
        const int Album = FlowOf(P.Song->Id)->AlbumId;
        if (Album < 0)
            continue;
        const auto Last = LastOf.constFind(Album);
        if (Last != LastOf.constEnd()) {
            // Comparing with the album's previous play is enough: in time order, the closest two
            // plays are always neighbours. The same song played again counts too.
            const int Gap = int(P.Minute - Last->Minute);
            if (!Closest || Gap < Closest->GapMinutes)
                Closest = TRepeat{P.Day->Date, P.Row->StartMs, P.Song->Id, Gap,
                                  FFlow ? FFlow->AlbumMinutesFor(P.Song->Category) : 0};
        }
        LastOf.insert(Album, {P.Minute, P.Song->Category});
    }
    return Closest;
}

QList<TStationReport::TCategoryFigures> TStationReport::Categories() const
{
    QHash<int, int> PlaysOf;
    for (const TPlay &P : Plays())
        ++PlaysOf[P.Song->Id];
    QMap<int, QList<int>> Counts;
    // Goes through the library rather than the plays, so a song never played enters as 0. A
    // category appears only once a song has been added to it, so no list here is empty, and the
    // minimum, the maximum and the division below rely on that. Counts 0, 0, 3, 5 give 8 plays, a
    // median of 1.5 and 50 % never played.
    for (const TSong &S : FSongs)
        Counts[S.Category].append(PlaysOf.value(S.Id));
    QList<TCategoryFigures> Result;
    for (auto It = Counts.cbegin(); It != Counts.cend(); ++It) {
        const QList<int> &C = It.value();
        TCategoryFigures F;
        F.Category = It.key();
        F.Songs = int(C.size());
        for (int N : C)
            F.Plays += N;
        F.MinPlays = *std::min_element(C.begin(), C.end());
        F.MaxPlays = *std::max_element(C.begin(), C.end());
        F.MedianPlays = Median(C);
        F.NeverPlayedPercent = 100.0 * double(std::count(C.begin(), C.end(), 0)) / double(C.size());
        Result.append(F);
    }
    return Result;
}

double TStationReport::LongLibraryPercent() const
{
    // Categories without a single play are left out, so that the library's share is taken from the
    // same categories as the share of plays it is compared with.
    QHash<int, bool> CategoryPlayed;
    for (const TCategoryFigures &F : Categories())
        CategoryPlayed.insert(F.Category, F.Plays > 0);
    int All = 0;
    int Long = 0;
    for (const TSong &S : FSongs) {
        if (!CategoryPlayed.value(S.Category))
            continue;
        ++All;
        Long += S.LengthMs >= LongSongMs ? 1 : 0;
    }
    return All ? 100.0 * Long / All : 0;
}

double TStationReport::LongPlayedPercent() const
{
    const QList<TPlay> All = Plays();
    const auto Long =
        std::count_if(All.begin(), All.end(), [](const TPlay &P) { return P.Song->LengthMs >= LongSongMs; });
    return All.isEmpty() ? 0 : 100.0 * double(Long) / double(All.size());
}

QList<TStationReport::TRangeFigures> TStationReport::Ranges() const
{
    QList<TRangeFigures> Result;
    for (const TDay &Day : FDays) {
        const QList<TRow> &Rows = Day.Rows;
        // The first row of a day opens a range even when it is not fixed. The inner loop takes
        // that row before testing for the next fixed one, so every pass moves on by at least one
        // row.
        for (qsizetype I = 0; I < Rows.size();) {
            TRangeFigures R;
            R.Date = Day.Date;
            R.StartMs = Rows.at(I).StartMs;
            int End = R.StartMs;
            qsizetype J = I;
            do {
                // Keeps the latest end instead of adding up lengths, so overlapping items are not
                // counted twice and a pause between items counts as filled.
                End = std::max(End, Rows.at(J).StartMs + Rows.at(J).LengthMs);
                ++J;
            } while (J < Rows.size() && !Rows.at(J).Fixed);
            // With a range from 01:00:00, the next fixed row at 02:00:00 and the last item ending
            // at 02:00:02, planned is 3600000 ms, filled 3602000 ms and the deviation +2000 ms.
            R.PlannedMs = (J < Rows.size() ? Rows.at(J).StartMs : MsPerDay) - R.StartMs;
            R.FilledMs = End - R.StartMs;
            Result.append(R);
            I = J;
        }
    }
    return Result;
}

QList<TStationReport::TRangeFigures> TStationReport::RangesOffTime() const
{
    QList<TRangeFigures> Result;
    // The limits themselves still count as on time: +3000 ms passes, +3001 ms is listed.
    for (const TRangeFigures &R : Ranges())
        if (R.DeviationMs() < -EarlyLimitMs || R.DeviationMs() > LateLimitMs)
            Result.append(R);
    return Result;
}

QList<TDateTime> TStationReport::IncompleteDays() const
{
    QList<TDateTime> Result;
    for (const TDay &Day : FDays) {
        int End = 0;
        for (const TRow &Row : Day.Rows)
            End = std::max(End, Row.StartMs + Row.LengthMs);
        // The empty test must come first, as first() needs a row. Only the day's start and its
        // latest end are looked at, not pauses in between.
        if (Day.Rows.isEmpty() || Day.Rows.first().StartMs != 0 || End < MsPerDay)
            Result.append(Day.Date);
    }
    return Result;
}

QList<TStationReport::TRepeat> TStationReport::ArtistRepeatsBroken() const
{
    QList<TRepeat> Result;
    if (!FArtistSeparation)
        return Result;
    QHash<int, qint64> LastOf;
    for (const TPlay &P : Plays()) {
        const int Artist = P.Song->ArtistId;
        const auto Last = LastOf.constFind(Artist);
        if (Last != LastOf.constEnd()) {
            // Asked for the artist at each repeat; no value means that the artist may return at
            // any time. A gap equal to the required one is allowed: with 60 required, 59 is listed
            // and 60 is not.
            const std::optional<int> Required = FArtistSeparation(Artist);
            const qint64 Gap = P.Minute - Last.value();
            if (Required && Gap < *Required)
                Result.append({P.Day->Date, P.Row->StartMs, P.Song->Id, int(Gap), *Required});
        }
        LastOf.insert(Artist, P.Minute);
    }
    // Lines takes the first entry as the worst case, so this order matters. Equal gaps stay in
    // time order.
    std::stable_sort(Result.begin(), Result.end(),
                     [](const TRepeat &A, const TRepeat &B) { return A.GapMinutes < B.GapMinutes; });
    return Result;
}

std::optional<TStationReport::TRepeat> TStationReport::ClosestTitleRepeat() const
{
    struct TLast
    {
        qint64 Minute;
        int SongId;
    };
    QHash<QString, TLast> LastOf;
    std::optional<TRepeat> Closest;
    for (const TPlay &P : Plays()) {
        // Titles match regardless of case and of spaces at either end.
        const QString Key = P.Song->Title.trimmed().toLower();
        const auto Last = LastOf.constFind(Key);
        // The same song coming back is the song's own rule; this is about two songs that sound
        // like one to a listener.
        if (Last != LastOf.constEnd() && Last->SongId != P.Song->Id) {
            const int Gap = int(P.Minute - Last->Minute);
            if (!Closest || Gap < Closest->GapMinutes)
                Closest = TRepeat{P.Day->Date, P.Row->StartMs, P.Song->Id, Gap, 0};
        }
        // Stored even when the same song came back, so the gap runs from the latest play. Song 1
        // at minutes 0 and 100, then song 2 with the same title at 130, gives 30.
        LastOf.insert(Key, {P.Minute, P.Song->Id});
    }
    return Closest;
}

QStringList TStationReport::Lines(const std::function<QString(int Category)> &CategoryName) const
{
    QStringList L;
    // Returning here also protects firstKey and lastKey below, which need at least one day.
    if (FDays.isEmpty()) {
        L << u"Brak play list w podanym okresie."_s;
        return L;
    }
    L << u"Dni: %1 (%2 - %3)"_s.arg(FDays.size()).arg(DayText(FDays.firstKey()), DayText(FDays.lastKey()));
    L << u"Emisje na utwór w kategoriach (min / mediana / maks, nigdy nie grane):"_s;
    for (const TCategoryFigures &F : Categories())
        L << u"  %1: %2 utworów, %3 emisji, %4 / %5 / %6, %7"_s.arg(CategoryName(F.Category))
                 .arg(F.Songs)
                 .arg(F.Plays)
                 .arg(F.MinPlays)
                 .arg(F.MedianPlays, 0, 'f', 1)
                 .arg(F.MaxPlays)
                 .arg(Percent(F.NeverPlayedPercent));
    const double LongLibrary = LongLibraryPercent();
    const double LongPlayed = LongPlayedPercent();
    // The last figure compares air with library: 30 % of plays against 15 % of songs reads "2.00
    // ×". With no long songs in the library a dash stands in for the division by zero.
    L << u"Utwory od %1: %2 biblioteki, %3 emisji (%4 udziału w bibliotece)"_s.arg(MsToMMSS(LongSongMs))
             .arg(Percent(LongLibrary), Percent(LongPlayed))
             .arg(LongLibrary > 0 ? u"%1 ×"_s.arg(LongPlayed / LongLibrary, 0, 'f', 2) : u"-"_s);

    const QList<TRangeFigures> All = Ranges();
    // For an empty list both iterators are the end and must not be dereferenced, hence the isEmpty
    // tests where they are printed. They point into All, which has to stay unchanged until then.
    const auto [Shortest, Longest] =
        std::minmax_element(All.begin(), All.end(), [](const TRangeFigures &A, const TRangeFigures &B) {
            return A.DeviationMs() < B.DeviationMs();
        });
    const QList<TRangeFigures> Off = RangesOffTime();
    L << u"Godziny (od stałej pozycji do następnej): %1, odchylenie od %2 do %3; poza granicami (%4, %5): %6"_s
             .arg(All.size())
             .arg(All.isEmpty() ? u"-"_s : Deviation(Shortest->DeviationMs()),
                  All.isEmpty() ? u"-"_s : Deviation(Longest->DeviationMs()), Deviation(-EarlyLimitMs),
                  Deviation(LateLimitMs))
             .arg(Off.size());
    // Lists ten ranges at most; the count in the line above covers them all.
    for (const TRangeFigures &R : Off.mid(0, 10))
        L << u"  %1 %2: %3"_s.arg(DayText(R.Date), MsToHHMM(R.StartMs), Deviation(R.DeviationMs()));

    const QList<TDateTime> Incomplete = IncompleteDays();
    QStringList Days;
    for (TDateTime D : Incomplete)
        Days << DayText(D);
    L << u"Dni nie wypełnione do północy: %1%2"_s.arg(Incomplete.size())
             .arg(Days.isEmpty() ? QString() : u" ("_s + Days.join(u", "_s) + u')');

    const QList<TRepeat> Broken = ArtistRepeatsBroken();
    QString Worst;
    if (!Broken.isEmpty())
        Worst = u"; najbliżej: %1 min przy wymaganych %2 min (%3 %4)"_s.arg(Broken.first().GapMinutes)
                    .arg(Broken.first().RequiredMinutes)
                    .arg(DayText(Broken.first().Date), MsToHHMM(Broken.first().StartMs));
    L << u"Wykonawcy powtórzeni przed upływem odstępu z grupy: %1%2"_s.arg(Broken.size()).arg(Worst);
    const std::optional<TRepeat> Title = ClosestTitleRepeat();
    // The song lookup cannot fail here, since a repeat is built only from plays whose song was
    // found in the library. Title, date and time go into one arg call, so a "%3" inside a title is
    // not taken for a placeholder.
    L << (Title ? u"Najbliższe powtórzenie tytułu (różne utwory): %1 min (\"%2\", %3 %4)"_s.arg(Title->GapMinutes)
                      .arg(Song(Title->SongId)->Title, DayText(Title->Date), MsToHHMM(Title->StartMs))
                : u"Żaden tytuł nie powtórzył się w innym utworze."_s);

    if (FFlow) {
        // A run of 0 has no date or time to show, so the place is left off.
        for (const TRunFigures &R : LongestRuns())
            L << u"Najdłuższa seria \"%1\": %2 z rzędu (limit %3)%4"_s.arg(R.Name).arg(R.Longest).arg(R.Limit).arg(
                R.Longest > 0 ? u" (%1 %2)"_s.arg(DayText(R.Date), MsToHHMM(R.StartMs)) : QString());
        const QList<TRepeat> Transitions = BrokenTransitions();
        QStringList Where;
        // Names the first five places only, while the number printed counts every broken
        // transition.
        for (const TRepeat &T : Transitions.mid(0, 5))
            Where << DayText(T.Date) + u' ' + MsToHHMM(T.StartMs);
        L << u"Przejścia łamiące reguły: %1%2"_s.arg(Transitions.size())
                 .arg(Where.isEmpty() ? QString() : u" ("_s + Where.join(u", "_s) + u')');
        const std::optional<TRepeat> Album = ClosestAlbumRepeat();
        L << (Album ? u"Najbliższe powtórzenie albumu: %1 min (wymagane %2 min, %3 %4)"_s.arg(Album->GapMinutes)
                          .arg(Album->RequiredMinutes)
                          .arg(DayText(Album->Date), MsToHHMM(Album->StartMs))
                    : u"Żaden album nie powtórzył się."_s);
    }
    return L;
}
