// Matching what aired with what was planned, one day at a time.
#include "core/uTimeUnits.h"
#include "reconcile/uAsRunMatcher.h"
#include "reconcile/uAsRunSongIndex.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds since midnight. At(10, 10, 0, 1) is 610 minutes and one millisecond, 36600001,
// which the tolerance cases use to step just past an edge.
int At(int H, int M, int S = 0, int Ms = 0)
{
    return ((H * 60 + M) * 60 + S) * MsPerSecond + Ms;
}

// The default names are those of song 1 in Library(), so a case about ids can leave them out.
// Music is not set here and keeps the default of TDayRow; NotMusic is the one that turns it off.
TDayRow Song(int Hour, int Id, const QString &Artist = u"Artysta"_s, const QString &Title = u"Tytuł"_s,
             const QString &File = QString())
{
    TDayRow Row;
    Row.Hour = Hour;
    Row.SongId = Id;
    Row.Artist = Artist;
    Row.Title = Title;
    Row.FileName = File;
    return Row;
}

// A log row without a song id: found by file name or by names.
TDayRow Logged(int Hour, const QString &Artist, const QString &Title, const QString &File = QString())
{
    return Song(Hour, -1, Artist, Title, File);
}

// Has no artist and no song id, like an advert in a real log, so nothing but the Music flag has to
// keep it out of the matching.
TDayRow NotMusic(int Hour, const QString &Title)
{
    TDayRow Row = Logged(Hour, QString(), Title);
    Row.Music = false;
    return Row;
}

// Built on the first call and shared by the tests, which is fine because it is const. MatchDay
// gets its address, so it must outlive the call, and the static takes care of that. Song 4 has no
// file name and can therefore be found by id or by names alone.
const TAsRunSongIndex &Library()
{
    static const TAsRunSongIndex Index({
        {1, 10, u"Artysta"_s, u"Tytuł"_s, u"000001.mp2"_s, 200000, u"1"_s, true},
        {2, 20, u"Łzy"_s, u"Agnieszka już dawno"_s, u"000002.mp2"_s, 240000, u"1"_s, true},
        {3, 30, u"Kult"_s, u"Arahja"_s, u"000003.mp2"_s, 220000, u"2"_s, true},
        {4, 40, u"Perfect"_s, u"Autobiografia"_s, QString(), 300000, u"1"_s, true},
    });
    return Index;
}

// Planned and Aired are indexes into the two lists of the case, -1 where that side has no row: an
// added song has no Planned, a dropped one no Aired. SongId is -1 for a song the library does not
// know.
struct TExpected
{
    TMatchKind Kind;
    int Planned;
    int Aired;
    int SongId;
    bool operator==(const TExpected &) const = default;
};

// Prints a match as its key and three numbers, for instance (0,-1,1) after the key of a dropped
// song, so a failed case can be read without a debugger.
std::ostream &operator<<(std::ostream &Out, const TExpected &E)
{
    return Out << MatchKindKey(E.Kind).toStdString() << '(' << E.Planned << ',' << E.Aired << ',' << E.SongId << ')';
}

// ToleranceMs comes last and has a default, so a case that does not care about it ends after
// Expected.
struct TCase
{
    const char *Name;
    QList<TDayRow> Planned;
    QList<TDayRow> Aired;
    QList<TExpected> Expected;
    int ToleranceMs = 10 * MsPerMinute;
};

// Short names for the kinds, to keep each case of the table readable on a few lines.
constexpr TMatchKind AsPlanned = TMatchKind::AsPlanned;
constexpr TMatchKind Moved = TMatchKind::Moved;
constexpr TMatchKind Dropped = TMatchKind::Dropped;
constexpr TMatchKind Added = TMatchKind::Added;
constexpr TMatchKind Unknown = TMatchKind::AddedUnknown;

} // namespace

TEST(AsRunMatcher, ClassifiesEveryAiredAndPlannedMusicRow)
{
    // The order of matches is part of what is expected. For two plays of one song, plan 8:00 and
    // 8:05 against 8:06 and 8:01, either pairing lies within 10 minutes, and the closer one must
    // win. With plan 10:00 and 10:40 against 10:25 and 10:41, the play at 10:41 goes to 10:40
    // first, and 10:25 is left for 10:00, 25 minutes late and so moved. Rows that are not music
    // still count in the indexes, which is why the song after the advert has Aired 1. An id
    // missing from the library, 99, falls back to the names.
    const TCase Cases[] = {
        {"a song id decides, whatever the names",
         {Song(At(10, 0), 1)},
         {Song(At(10, 2), 1, u"Inny"_s, u"Napis"_s)},
         {{AsPlanned, 0, 0, 1}}},
        {"another song id is another song, even under the same names",
         {Song(At(10, 0), 1)},
         {Song(At(10, 0), 3, u"Artysta"_s, u"Tytuł"_s)},
         {{Added, -1, 0, 3}, {Dropped, 0, -1, 1}}},
        {"a file name without case, its folder left out by the reader",
         {Song(At(10, 0), 2, u"Łzy"_s, u"Agnieszka już dawno"_s, u"000002.mp2"_s)},
         {Logged(At(10, 1), u"?"_s, u"?"_s, u"000002.MP2"_s)},
         {{AsPlanned, 0, 0, 2}}},
        {"a file name the plan does not know falls back to the names",
         {Song(At(10, 0), 4, u"Perfect"_s, u"Autobiografia"_s)},
         {Logged(At(10, 1), u"Perfect"_s, u"Autobiografia"_s, u"perfect-autobiografia.wav"_s)},
         {{AsPlanned, 0, 0, 4}}},
        {"artist and title without case and diacritics",
         {Song(At(10, 0), 2, u"Łzy"_s, u"Agnieszka już dawno"_s)},
         {Logged(At(10, 0), u"LZY"_s, u"agnieszka  juz DAWNO"_s)},
         {{AsPlanned, 0, 0, 2}}},
        {"the tolerance holds its edge after the plan",
         {Song(At(10, 0), 1)},
         {Song(At(10, 10), 1)},
         {{AsPlanned, 0, 0, 1}}},
        {"and before it", {Song(At(10, 0), 1)}, {Song(At(9, 50), 1)}, {{AsPlanned, 0, 0, 1}}},
        {"a millisecond past the tolerance is moved",
         {Song(At(10, 0), 1)},
         {Song(At(10, 10, 0, 1), 1)},
         {{Moved, 0, 0, 1}}},
        {"a tolerance of 0 takes only the very start",
         {Song(At(10, 0), 1), Song(At(11, 0), 3)},
         {Song(At(10, 0), 1), Song(At(11, 0, 1), 3)},
         {{AsPlanned, 0, 0, 1}, {Moved, 1, 1, 3}},
         0},
        {"one song twice in a day, aired in another order than listed",
         {Song(At(8, 0), 1), Song(At(8, 5), 1)},
         {Song(At(8, 6), 1), Song(At(8, 1), 1)},
         {{AsPlanned, 0, 1, 1}, {AsPlanned, 1, 0, 1}}},
        {"a song that aired on time keeps its place before an earlier one is called moved",
         {Song(At(10, 0), 1), Song(At(10, 40), 1)},
         {Song(At(10, 25), 1), Song(At(10, 41), 1)},
         {{Moved, 0, 0, 1}, {AsPlanned, 1, 1, 1}}},
        {"one song twice planned, once aired: the other is dropped",
         {Song(At(8, 0), 1), Song(At(15, 0), 1)},
         {Song(At(15, 3), 1)},
         {{Dropped, 0, -1, 1}, {AsPlanned, 1, 0, 1}}},
        {"rows that are not music take no part on either side",
         {Song(At(10, 0), 1), NotMusic(At(10, 3), u"Blok reklamowy"_s)},
         {NotMusic(At(10, 2), u"Blok reklamowy"_s), Song(At(10, 5), 1)},
         {{AsPlanned, 0, 1, 1}}},
        {"an added song is looked up in the library by its names, or it is unknown",
         {},
         {Logged(At(12, 0), u"kult"_s, u"ARAHJA"_s), Logged(At(12, 5), u"Nikt"_s, u"Nic"_s),
          Song(At(12, 10), 99, u"Perfect"_s, u"Autobiografia"_s)},
         {{Added, -1, 0, 3}, {Unknown, -1, 1, -1}, {Added, -1, 2, 4}}},
        {"a song planned but unknown to the library is matched by names",
         {Song(At(9, 0), -1, u"Zespół"_s, u"Piosenka"_s)},
         {Logged(At(9, 1), u"zespol"_s, u"piosenka"_s)},
         {{AsPlanned, 0, 0, -1}}},
    };
    // Each match is cut down to the four values compared, and lists are compared whole, so a
    // surplus or missing match fails too.
    for (const TCase &C : Cases) {
        QList<TExpected> Got;
        for (const TMatch &M : MatchDay(C.Planned, C.Aired, C.ToleranceMs, &Library()))
            Got.append({M.Kind, M.Planned, M.Aired, M.SongId});
        EXPECT_EQ(Got, C.Expected) << C.Name;
    }
}

TEST(AsRunMatcher, TheSameDayGivesTheSameMatchesWhateverTheOrderOfTheLog)
{
    // The plan has a song every 4 minutes from 6:00 with ids cycling through 1 to 4, so the same
    // song returns every 16 minutes.
    QList<TDayRow> Planned;
    QList<TDayRow> Aired;
    for (int I = 0; I < 60; ++I) {
        Planned.append(Song(At(6, 0) + I * 4 * MsPerMinute, 1 + I % 4));
        // Every seventh song is left out, and the others start 0, 3, 6, 9 or 12 minutes late. A
        // delay of 12 is past the tolerance of 10, yet only 4 minutes before the next planned play
        // of the same song, so plays compete for the same places and a matcher that depends on
        // input order would be caught.
        if (I % 7 != 3)
            Aired.append(Song(At(6, 0) + I * 4 * MsPerMinute + (I % 5) * 3 * MsPerMinute, 1 + I % 4));
    }
    // Same rows, opposite order: row 0 here is the last one of Aired.
    QList<TDayRow> Reversed(Aired.crbegin(), Aired.crend());
    const QList<TMatch> Forward = MatchDay(Planned, Aired, 10 * MsPerMinute, &Library());
    const QList<TMatch> Backward = MatchDay(Planned, Reversed, 10 * MsPerMinute, &Library());
    // Must stop the test on failure, because the loop below indexes both lists with the same I.
    ASSERT_EQ(Forward.size(), Backward.size());
    // The Aired indexes differ between the two runs by construction, so matches are compared by
    // the start of the row they point to. A dropped song has no row and gives -1.
    const auto AiredHour = [](const QList<TDayRow> &Rows, const TMatch &M) {
        return M.Aired < 0 ? -1 : Rows.at(M.Aired).Hour;
    };
    for (qsizetype I = 0; I < Forward.size(); ++I) {
        EXPECT_EQ(Forward[I].Kind, Backward[I].Kind) << I;
        EXPECT_EQ(Forward[I].Planned, Backward[I].Planned) << I;
        EXPECT_EQ(AiredHour(Aired, Forward[I]), AiredHour(Reversed, Backward[I])) << I;
    }
}
