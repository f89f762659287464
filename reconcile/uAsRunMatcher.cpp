/*
 * Compares one day's planned music with what aired and gives each music row of either list one
 * verdict. MatchDay indexes the planned rows by song id, file and names, then goes through the
 * aired rows twice: first for partners within the tolerance, then for partners at any distance.
 * Aired rows still alone are looked up in the library and called added, and planned rows nobody
 * claimed are dropped. A TMatch holds positions in the two input lists, with -1 for a missing
 * side.
 */
#include "reconcile/uAsRunMatcher.h"

#include "reconcile/uAsRunLog.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

QString NameKey(const TDayRow &Row)
{
    // MatchText never yields a line break, so the separator keeps "a b" with "c" apart from "a"
    // with "b c".
    return MatchText(Row.Artist) + u'\n' + MatchText(Row.Title);
}

// The planned music rows by each of the three keys, every list in order of start.
struct TPlannedIndex
{
    QHash<int, QList<int>> ById;
    QHash<QString, QList<int>> ByFile;
    QHash<QString, QList<int>> ByName;

    // The result points into the index, so the index must not change while it is in use. A row
    // with a song id is judged by that id alone: when no planned row has it, the answer is null
    // and file and names are not tried.
    const QList<int> *Candidates(const TDayRow &Aired) const
    {
        const auto Find = [](const auto &Hash, const auto &Key) -> const QList<int> * {
            const auto It = Hash.constFind(Key);
            return It == Hash.cend() ? nullptr : &*It;
        };
        if (Aired.SongId >= 0)
            return Find(ById, Aired.SongId);
        // A file name no planned row has may still be a planned song whose file is not in the
        // library: its names decide then.
        if (!Aired.FileName.isEmpty())
            if (const QList<int> *Found = Find(ByFile, MatchText(Aired.FileName)))
                return Found;
        return Find(ByName, NameKey(Aired));
    }
};

// The unmatched candidate nearest to Hour, within Limit when one is given; the earlier wins a tie.
int Nearest(const QList<int> &Candidates, const QList<TDayRow> &Planned, const std::vector<bool> &Used, int Hour,
            int Limit)
{
    // Hour and Limit are in milliseconds, and a negative Limit means no limit. Since the
    // candidates come in order of start, the strict comparison below lets the earlier one win: for
    // 10:05, 10:00 beats 10:10.
    int Best = -1;
    long long BestDistance = 0;
    for (const int Index : Candidates) {
        if (Used[size_t(Index)])
            continue;
        const long long Distance = std::llabs((long long)(Planned.at(Index).Hour) - Hour);
        if (Limit >= 0 && Distance > Limit)
            continue;
        if (Best < 0 || Distance < BestDistance) {
            Best = Index;
            BestDistance = Distance;
        }
    }
    return Best;
}

// Unlike Candidates, an id the library lacks doesn't end the search: file and then names are
// tried. Without a library the result is -1, so the row counts as AddedUnknown.
int LibrarySong(const TDayRow &Row, const IAsRunSongs *Songs)
{
    if (!Songs)
        return -1;
    if (Row.SongId >= 0 && Songs->HasSong(Row.SongId))
        return Row.SongId;
    if (!Row.FileName.isEmpty())
        if (const int Id = Songs->SongByFile(MatchText(Row.FileName)); Id >= 0)
            return Id;
    if (Row.Artist.isEmpty() && Row.Title.isEmpty())
        return -1;
    return Songs->SongByName(MatchText(Row.Artist), MatchText(Row.Title));
}

} // namespace

QList<TMatch> MatchDay(const QList<TDayRow> &Planned, const QList<TDayRow> &Aired, int ToleranceMs,
                       const IAsRunSongs *Songs)
{
    // Gives positions of the music rows sorted by start, leaving the lists themselves alone. Equal
    // starts keep their list order.
    const auto ByStart = [](const QList<TDayRow> &Rows) {
        std::vector<int> Order;
        for (int I = 0; I < Rows.size(); ++I)
            if (Rows.at(I).Music)
                Order.push_back(I);
        std::stable_sort(Order.begin(), Order.end(),
                         [&Rows](int A, int B) { return Rows.at(A).Hour < Rows.at(B).Hour; });
        return Order;
    };
    const std::vector<int> PlannedOrder = ByStart(Planned);
    const std::vector<int> AiredOrder = ByStart(Aired);

    TPlannedIndex Index;
    // Filling in PlannedOrder is what puts each candidate list in order of start, as Nearest needs
    // for its ties.
    for (const int I : PlannedOrder) {
        const TDayRow &Row = Planned.at(I);
        if (Row.SongId >= 0)
            Index.ById[Row.SongId].append(I);
        if (!Row.FileName.isEmpty())
            Index.ByFile[MatchText(Row.FileName)].append(I);
        Index.ByName[NameKey(Row)].append(I);
    }

    // Shared by both passes, so a planned row is matched at most once even when a song is planned
    // several times.
    std::vector<bool> Used(size_t(Planned.size()), false);
    std::vector<int> PlannedOf(size_t(Aired.size()), -1);
    // Keeps the first pass's lookups for the second, sparing the text normalisation. The pointers
    // hold because Index is complete by now.
    std::vector<const QList<int> *> CandidatesOf(size_t(Aired.size()), nullptr);
    // Everything that aired close to its plan is settled before anything is called moved, so
    // that a song moved early cannot take the place of a later one that aired on time.
    for (const int A : AiredOrder) {
        CandidatesOf[size_t(A)] = Index.Candidates(Aired.at(A));
        if (const QList<int> *Candidates = CandidatesOf[size_t(A)])
            if (const int P = Nearest(*Candidates, Planned, Used, Aired.at(A).Hour, ToleranceMs); P >= 0) {
                Used[size_t(P)] = true;
                PlannedOf[size_t(A)] = P;
            }
    }
    QList<TMatch> Matches;
    Matches.reserve(qsizetype(AiredOrder.size() + PlannedOrder.size()));
    for (const int A : AiredOrder) {
        if (PlannedOf[size_t(A)] >= 0) {
            const int P = PlannedOf[size_t(A)];
            Matches.append({TMatchKind::AsPlanned, P, A, Planned.at(P).SongId});
            continue;
        }
        // With a tolerance of 5 minutes, take a song planned at 10:00 and 14:00 that aired at
        // 13:00 and 14:01. The first pass has paired 14:01 with 14:00, so 13:00 is moved from
        // 10:00. A single pass would have given 13:00 the nearer 14:00.
        if (const QList<int> *Candidates = CandidatesOf[size_t(A)])
            if (const int P = Nearest(*Candidates, Planned, Used, Aired.at(A).Hour, -1); P >= 0) {
                Used[size_t(P)] = true;
                Matches.append({TMatchKind::Moved, P, A, Planned.at(P).SongId});
                continue;
            }
        const int Song = LibrarySong(Aired.at(A), Songs);
        Matches.append({Song >= 0 ? TMatchKind::Added : TMatchKind::AddedUnknown, -1, A, Song});
    }
    for (const int P : PlannedOrder)
        if (!Used[size_t(P)])
            Matches.append({TMatchKind::Dropped, P, -1, Planned.at(P).SongId});
    // A dropped row has no aired start, so it is placed by its planned one.
    const auto Time = [&](const TMatch &M) {
        return M.Aired >= 0 ? Aired.at(M.Aired).Hour : Planned.at(M.Planned).Hour;
    };
    // At equal times aired rows stay ahead of dropped ones, because they were appended first.
    std::stable_sort(Matches.begin(), Matches.end(),
                     [&](const TMatch &X, const TMatch &Y) { return Time(X) < Time(Y); });
    return Matches;
}

// A fixed identifier for each kind, where MatchKindText gives the Polish wording for the user.
// Neither switch has a default, so a compiler can warn when a new kind is left out, and a value
// outside the enum gives an empty string.
QString MatchKindKey(TMatchKind Kind)
{
    switch (Kind) {
    case TMatchKind::AsPlanned: return u"asPlanned"_s;
    case TMatchKind::Moved: return u"moved"_s;
    case TMatchKind::Dropped: return u"dropped"_s;
    case TMatchKind::Added: return u"added"_s;
    case TMatchKind::AddedUnknown: return u"addedUnknown"_s;
    }
    return {};
}

QString MatchKindText(TMatchKind Kind)
{
    switch (Kind) {
    case TMatchKind::AsPlanned: return u"zgodnie z planem"_s;
    case TMatchKind::Moved: return u"przesunięty"_s;
    case TMatchKind::Dropped: return u"pominięty"_s;
    case TMatchKind::Added: return u"dodany"_s;
    case TMatchKind::AddedUnknown: return u"dodany spoza biblioteki"_s;
    }
    return {};
}
