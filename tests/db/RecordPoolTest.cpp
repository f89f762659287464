#include "db/uDBSong.h"
#include "db/uRecordPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

bool Aligned(const void *P)
{
    return reinterpret_cast<std::uintptr_t>(P) % alignof(std::max_align_t) == 0;
}

// Records of several blocks' worth: none overlaps another, each is aligned for any member, and
// one given back is handed out again before new room is used.
TEST(RecordPoolTest, RecordsAreDistinctAlignedAndReused)
{
    TRecordPool Pool(100);
    ASSERT_GE(Pool.RecordSize(), 100u);
    std::vector<char *> Records;
    for (int I = 0; I < 50000; ++I) {
        auto *Record = static_cast<char *>(Pool.Take());
        ASSERT_TRUE(Aligned(Record));
        std::memset(Record, I % 251, 100);
        Records.push_back(Record);
    }
    std::vector<char *> Sorted = Records;
    std::sort(Sorted.begin(), Sorted.end());
    for (size_t I = 1; I < Sorted.size(); ++I)
        ASSERT_GE(Sorted[I] - Sorted[I - 1], std::ptrdiff_t(100)) << "records overlap";
    for (size_t I = 0; I < Records.size(); ++I)
        ASSERT_EQ(Records[I][99], char(I % 251)) << "a later record overwrote record " << I;

    Pool.Give(Records[7]);
    Pool.Give(Records[9]);
    const std::set<void *> Again = {Pool.Take(), Pool.Take()};
    EXPECT_EQ(Again, (std::set<void *>{Records[7], Records[9]}));
}

// Songs read on one thread while another edits and frees them: no record is handed out twice.
TEST(RecordPoolTest, TwoThreadsNeverShareARecord)
{
    TRecordPool Pool(64);
    std::vector<void *> Kept[2];
    const auto Work = [&Pool](std::vector<void *> &Kept) {
        for (int I = 0; I < 20000; ++I) {
            void *Record = Pool.Take();
            if (I % 3 == 0)
                Pool.Give(Record);
            else
                Kept.push_back(Record);
        }
    };
    std::thread A(Work, std::ref(Kept[0]));
    std::thread B(Work, std::ref(Kept[1]));
    A.join();
    B.join();
    std::set<void *> All(Kept[0].begin(), Kept[0].end());
    All.insert(Kept[1].begin(), Kept[1].end());
    EXPECT_EQ(All.size(), Kept[0].size() + Kept[1].size());
}

// A class derived from the song is larger than a song record: taken from the pool, its own
// members would run into the next song.
struct TBigSong : TDBSong
{
    char Extra[256] = {};
};

TEST(RecordPoolTest, SongsOfOtherSizesDoNotOverrunSongRecords)
{
    auto Big = std::make_unique<TBigSong>();
    auto Song = std::make_unique<TDBSong>(5);
    Song->Title = QStringLiteral("Tytuł");
    std::memset(Big->Extra, 0x5A, sizeof Big->Extra);
    EXPECT_EQ(Song->Id, 5);
    EXPECT_EQ(Song->Title, QStringLiteral("Tytuł"));
    Big.reset();
    auto Next = std::make_unique<TDBSong>(6);
    EXPECT_EQ(Song->Id, 5);
}

} // namespace
