/*
 * These tests cover slots that play a prepared list in its given order instead of searching by
 * length. TRandListData::Build turns song ids into the list, asks about songs with a blocked label
 * and may restore a saved position. The slot then takes the next song through its ListData pointer
 * and writes its progress back into the same object, so the tests read Played, LastSongId and
 * LastIndex from there. The same FullCycles value is given to Build and to the slot.
 */
#include "SlotFixture.h"

class SlotList : public TSlotTest
{
protected:
    // The base SetUp has to run first because it creates Library. The artists become 11 to 13,
    // which is where the "Artist 12" in the expected question comes from.
    void SetUp() override
    {
        TSlotTest::SetUp();
        for (int Id = 1; Id <= 3; ++Id)
            Library->Add(Id, 180000 + Id, 10 + Id);
    }

    // The slot holds a plain pointer to Data and does not own it, so Data must live as long as the
    // slot is used. Progress stays in Data, not in the slot.
    std::unique_ptr<TPlayListObj> MakeList(TRandListData &Data, bool FullCycles)
    {
        auto Slot = std::make_unique<TPlayListObj>();
        Slot->Timer = &Context;
        Slot->Separation = 1;
        Slot->FullCycles = FullCycles;
        Slot->ListData = &Data;
        Slot->ItemId = 42;
        return Slot;
    }

    // The songs the slot gives for Count positions, -1 where it gives nothing.
    QList<int> DrawMany(TPlayListObj &Slot, int Count)
    {
        // A target of 0 is fine here because a list slot does not choose by length, whereas a
        // category slot draws nothing for it. The draws are not recorded in the context's history,
        // so frequency rules do not see them.
        QList<int> Ids;
        for (int Position = 0; Position < Count; ++Position) {
            auto Item = Slot.DrawItem(0, 600, TTolerance::AnyLength(), TNearSide::LongerElseLongest,
                                      TDrawMode::Weighted, false);
            Ids.append(Item ? Item->Song->SongId : -1);
        }
        return Ids;
    }
};

TEST_F(SlotList, WithoutFullCyclesAUsedUpListYieldsNothing)
{
    TRandListData Data;
    ASSERT_TRUE(Data.Build(7, QStringLiteral("Lista"), {1, 2, 3}, false, {}, {}, Library));
    auto Slot = MakeList(Data, false);
    EXPECT_EQ(DrawMany(*Slot, 5), QList<int>({1, 2, 3, -1, -1}));
    // The two empty draws after the third song leave the last position untouched.
    EXPECT_EQ(Data.LastSongId, 3);
    EXPECT_EQ(Data.LastIndex, 3); // the number of used songs
}

// After 1, 2, 3 the list wraps, so the fifth draw is song 2 at zero-based index 1. PositionLine
// writes that as list id, song id and index, "7=2,1", the same form that Build accepts as a saved
// position.
TEST_F(SlotList, WithFullCyclesTheListStartsOver)
{
    TRandListData Data;
    ASSERT_TRUE(Data.Build(7, QStringLiteral("Lista"), {1, 2, 3}, true, {}, {}, Library));
    auto Slot = MakeList(Data, true);
    EXPECT_EQ(DrawMany(*Slot, 5), QList<int>({1, 2, 3, 1, 2}));
    EXPECT_EQ(Data.LastSongId, 2);
    EXPECT_EQ(Data.LastIndex, 1); // the index used
    EXPECT_EQ(Data.PositionLine(), QStringLiteral("7=2,1"));
}

// Song 1 was drawn at minute 0 under a daily limit, so it is refused at minute 600. The slot does
// not skip ahead to song 2: it yields nothing, leaves Played empty and tries song 1 again at the
// next position. Waiving the restrictions releases the list.
TEST_F(SlotList, ARefusedSongHoldsTheListAndRandomOrderDrawsNothing)
{
    ArFreqGroups->SetGlobSongGr(AddGroup(1, TArFreqPeriod::Days));
    Draw(1, 0);
    TRandListData Data;
    ASSERT_TRUE(Data.Build(7, QStringLiteral("Lista"), {1, 2}, true, {}, {}, Library));
    auto Slot = MakeList(Data, true);
    EXPECT_EQ(DrawMany(*Slot, 2), QList<int>({-1, -1}));
    EXPECT_TRUE(Data.Played.isEmpty());
    Slot->IgnoreRestrictions = true;
    auto Item =
        Slot->DrawItem(0, 600, TTolerance::AnyLength(), TNearSide::LongerElseLongest, TDrawMode::Weighted, false);
    ASSERT_TRUE(Item);
    EXPECT_EQ(Item->ItemId, 42);
    // The restrictions are still waived here, so the empty result comes from the random order
    // alone.
    Slot->RandomOrder = true;
    EXPECT_FALSE(
        Slot->DrawItem(0, 600, TTolerance::AnyLength(), TNearSide::LongerElseLongest, TDrawMode::Weighted, false));
}

// Id 99 is not in the library and is dropped without a question. Song 2 is listed twice and stays
// twice, but is asked about once; song 3 raises no question because a label id of -1 means no
// label.
TEST_F(SlotList, BuildingSkipsUnknownSongsAndAsksOncePerRestrictedSong)
{
    ArDisabledLabels->Add(QStringLiteral("Zakazana"), 5);
    Library->Songs[2]->Label2_Id = 5;
    Library->Songs[3]->Label1_Id = -1;
    QStringList Asked;
    auto Yes = [&](const QString &Message) {
        Asked.append(Message);
        return true;
    };
    TRandListData Data;
    ASSERT_TRUE(Data.Build(7, QStringLiteral("Poranna"), {1, 99, 2, 3, 2}, false, {}, Yes, Library));
    EXPECT_EQ(Data.Songs, QList<int>({1, 2, 3, 2}));
    ASSERT_EQ(Asked.size(), 1);
    // The question is compared word for word, so a change of its wording in Build has to be
    // repeated here.
    EXPECT_EQ(Asked.first(),
              QStringLiteral("Kategoria \"Poranna\" typu Lista, zawiera utwór \"Artist 12 - Song 2\", ktory ma "
                             "przypisaną etykietę \"Zakazana\".\r\nEtykieta ta znajduje się na liście Blokady "
                             "etykiet.\r\nCzy mimo to, kontynuowac dobieranie utworów?\r\nUWAGA: W razie "
                             "akceceptacji, utwór ten zostanie umieszczony na Play Liście, pomimo blokady!"));

    // One refusal makes the whole Build fail; the list is not built without the song in question.
    auto No = [](const QString &) { return false; };
    EXPECT_FALSE(Data.Build(7, QStringLiteral("Poranna"), {1, 2}, false, {}, No, Library));
    // Without anyone to ask the song is kept.
    ASSERT_TRUE(Data.Build(7, QStringLiteral("Poranna"), {1, 2}, false, {}, {}, Library));
    EXPECT_EQ(Data.Songs, QList<int>({1, 2}));
}

// A saved line reads "list id=song id,index", and lines of other lists are ignored. The song id
// wins over the index: "7=2,0" finds song 2 at index 1 and marks 1 and 2 as played, although the
// saved index is 0. If the song is gone, the index decides, so "7=99,2" marks all three.
TEST_F(SlotList, FullCyclesRestoreThePreviousDaysPosition)
{
    struct TCase
    {
        QStringList Saved;
        bool FullCycles;
        QList<int> Played;
    } Cases[] = {
        {{QStringLiteral("5=1,0"), QStringLiteral("7=2,0")}, true, {1, 2}}, // by song, last occurrence
        {{QStringLiteral("7=99,2")}, true, {1, 2, 3}},                      // unknown song: by index
        {{QStringLiteral("7=99,3")}, true, {}},                             // index outside the list
        {{QStringLiteral("7=x")}, true, {}},
        {{QStringLiteral("7=2,0")}, false, {}}, // only lists with full cycles continue
    };
    for (const TCase &C : Cases) {
        TRandListData Data;
        // Build must succeed in each case: an unreadable or outdated position means starting from
        // the beginning, not failing.
        ASSERT_TRUE(Data.Build(7, QStringLiteral("Lista"), {1, 2, 3}, C.FullCycles, C.Saved, {}, Library));
        EXPECT_EQ(Data.Played, C.Played) << C.Saved.join(u'|').toStdString();
    }
    TRandListData Data;
    ASSERT_TRUE(Data.Build(7, QStringLiteral("Lista"), {1, 2, 3}, true, {QStringLiteral("7=2,1")}, {}, Library));
    auto Slot = MakeList(Data, true);
    // With 1 and 2 restored as played, the next song is 3, and then the cycle starts over with 1.
    EXPECT_EQ(DrawMany(*Slot, 2), QList<int>({3, 1}));
}
