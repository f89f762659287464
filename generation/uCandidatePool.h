#pragma once

#include "core/uIntegerList.h"
#include "db/uDBSongQuery.h"

#include <QString>

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

// What the slots of one condition share during a generation: the songs the condition matches
// and the candidate lists built from them. A day has a few hundred category positions but only
// a few dozen distinct conditions, and the library does not change while a day is generated,
// so each is worked out once and every slot with the same condition takes a copy.
// Each entry's plays in the fortnight before the day, in the order of a list's entries: the same
// for every draw of a generation, so counted at the first draw from the list and not again for
// each of tens of thousands of entries on every draw.
struct TRecentPlays
{
    std::vector<int> Counts;
    // (song id, place in the list), by id: a draw adds the generation's own few hundred draws
    // to a copy of Counts instead of looking every entry up among them.
    std::vector<std::pair<int, int>> PlaceById;
    // The lowest of Counts and how many entries have it: while a draw has not raised all of
    // those, it is still the lowest count, found without going over the list.
    int Lowest = std::numeric_limits<int>::max();
    int AtLowest = 0;
};

struct TSharedList
{
    // Candidate length -> song id, ascending.
    TDoubleIntegerList Entries;
    std::optional<TRecentPlays> RecentPlays;
};

struct TSharedCandidates
{
    std::shared_ptr<TDBSongQuery> Query;
    // Indexed by SubtractMix.
    std::array<std::optional<TSharedList>, 2> Lists;
    // The candidates meeting a quantitative requirement: (SubtractMix, kind, value) -> list.
    std::map<std::tuple<bool, int, int>, TSharedList> RequirementLists;
};
using TSharedCandidatesPtr = std::shared_ptr<TSharedCandidates>;

class TCandidatePool
{
public:
    // The entry of a condition key; a new, empty one the first time the key is asked for.
    TSharedCandidatesPtr Entry(const QString &Key);
    void Clear();
    // A generation starts: the songs and lists of a library that has not changed since they
    // were worked out are kept (the days of one run share them), only each list's plays before
    // the day are counted again. An unknown version keeps nothing.
    void StartDay(std::optional<quint64> LibraryVersion);

private:
    std::map<QString, TSharedCandidatesPtr> FEntries;
    std::optional<quint64> FVersion;
};
