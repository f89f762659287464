/*
 * Drives the clock tree model and the choice list beside it through the calls a view makes: drops,
 * moves, deletes, edits and mime data. The fixture loads the clock items and broadcasts, then ties
 * a Qt model tester to the still empty tree, so row changes are checked for correct signals as
 * well as by the expectations in the tests. Items are picked by their fixture ids and laid into
 * the tree at given rows. Plain model indexes do not survive row changes, so tests fetch them
 * again after a change.
 */
#include "ClocksTestEnv.h"

#include "clocks/uClockObjChoiceModel.h"
#include "clocks/uClockTreeModel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace {

// A tree model over a clock, checked by the model tester through every change.
class TClockTreeModelTest : public TClocksTest
{
protected:
    void SetUp() override
    {
        // The base must come first: it installs the option lists, and the ids looked up below
        // exist once the fixture lists are loaded.
        TClocksTest::SetUp();
        LoadFixtureLists();
        Pop = ClockObjList->FindById(4);
        // In Fatal mode a broken model contract ends the test process at the change that caused
        // it.
        Tester =
            std::make_unique<QAbstractItemModelTester>(&Tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Packs an item the way a drag does, so a test can go through dropMimeData instead of calling
    // Drop. The caller owns the result.
    std::unique_ptr<QMimeData> Mime(const TBaseClockObject &Item)
    {
        auto Data = std::make_unique<QMimeData>();
        Data->setData(ClockItemMimeType, ClockItemMimeData(Item));
        return Data;
    }

    // Not owned: it points into ClockObjList, which TearDown frees.
    TBaseClockObject *Pop = nullptr;
    TClockModel Clock;
    // Declaration order matters: the tree is built on Clock and the tester on the tree, so they
    // are destroyed in reverse, tester first.
    TClockTreeModel Tree{Clock};
    std::unique_ptr<QAbstractItemModelTester> Tester;
};

} // namespace

TEST_F(TClockTreeModelTest, RowsFollowTheClockThroughDropsMovesAndDeletes)
{
    // An accepted drop returns a valid index of the new row. The three drops give Pop, the gap and
    // the broadcast in rows 0 to 2.
    ASSERT_TRUE(Tree.Drop(*Pop, 0).isValid());
    ASSERT_TRUE(Tree.Drop(*ClockObjList->FindById(12), 1).isValid());
    const QModelIndex Broadcast = Tree.Drop(*BroadcastList->FindById(10002), 2);
    ASSERT_TRUE(Broadcast.isValid());
    EXPECT_EQ(Tree.rowCount(), 3);
    EXPECT_EQ(Tree.rowCount(Broadcast), 2);
    EXPECT_EQ(Tree.CellIndex(1, TClockColumn::Name, Broadcast).data().toString(), u"Pop"_s);
    EXPECT_TRUE(Tree.CellIndex(1, TClockColumn::Name, Broadcast).data(TClockTreeModel::BroadcastRowRole).toBool());
    // Children of a broadcast get no children of their own.
    EXPECT_EQ(Tree.rowCount(Tree.index(0, 0, Broadcast)), 0);

    // An empty string means the move was accepted. The broadcast goes from row 2 to 1 and must
    // bring its two children along: Pop, Wieczór, gap.
    EXPECT_EQ(Tree.MoveUp(Tree.index(2, 0)), QString());
    EXPECT_EQ(Tree.CellIndex(1, TClockColumn::Name).data().toString(), u"Wieczór"_s);
    EXPECT_EQ(Tree.rowCount(Tree.index(1, 0)), 2);
    // Moving row 0 down gives Wieczór, Pop, gap, so the delete below hits Pop.
    EXPECT_EQ(Tree.MoveDown(Tree.index(0, 0)), QString());
    EXPECT_EQ(Tree.CellIndex(1, TClockColumn::Name).data().toString(), u"Pop"_s);
    // Delete returns the row to select next: the gap has slid from row 2 into the freed row 1, and
    // its start is now counted from the end of the broadcast alone.
    const QModelIndex Next = Tree.Delete(Tree.index(1, 0));
    EXPECT_EQ(Next.row(), 1);
    EXPECT_EQ(Tree.rowCount(), 2);
    EXPECT_EQ(Tree.CellIndex(1, TClockColumn::Start).data().toString(), u"00:06:30"_s);
    // Child rows are part of their broadcast: they are neither moved nor deleted alone.
    EXPECT_FALSE(Tree.CanMoveDown(Tree.index(0, 0, Tree.index(0, 0))));
    EXPECT_FALSE(Tree.Delete(Tree.index(0, 0, Tree.index(0, 0))).isValid());
    EXPECT_EQ(Tree.rowCount(Tree.index(0, 0)), 2);
}

TEST_F(TClockTreeModelTest, CellsShowTimesConditionsAndTheirFlags)
{
    Tree.Drop(*Pop, 0);
    Tree.Drop(*ClockObjList->FindById(5), 1);
    // 6 * 3600 is 21600 seconds, shown as 06:00:00. Row 1 has no start of its own, so it follows
    // from this one: 06:00:00 plus Pop's 00:03:20 gives 06:03:20.
    ASSERT_EQ(Tree.SetStart(Tree.index(0, 0), 6 * 3600, true), QString());
    const QModelIndex PopRow = Tree.index(0, 0);
    auto Cell = [&](int Row, TClockColumn Column, int Role = Qt::DisplayRole) {
        return Tree.CellIndex(Row, Column).data(Role);
    };
    EXPECT_EQ(Cell(0, TClockColumn::Start).toString(), u"06:00:00"_s);
    EXPECT_TRUE(Cell(0, TClockColumn::Start, TClockTreeModel::BoldRole).toBool());
    EXPECT_TRUE(Cell(0, TClockColumn::Start, TClockTreeModel::VioletRole).toBool());
    EXPECT_EQ(Cell(0, TClockColumn::PlayTime).toString(), u"00:03:20"_s);
    // These two tempos come from Pop's definition, as nothing has been set on the position yet.
    EXPECT_EQ(Cell(0, TClockColumn::Tempo).toString(), u"Wolne,Szybkie"_s);
    EXPECT_EQ(Cell(0, TClockColumn::Tempo, Qt::ToolTipRole).toString(), u"Wolne,Szybkie"_s);
    // The word for "any" agrees with the column's noun, so mood and years differ in their ending.
    EXPECT_EQ(Cell(0, TClockColumn::Mood).toString(), u"dowolny"_s);
    EXPECT_EQ(Cell(0, TClockColumn::Years).toString(), u"dowolne"_s);
    EXPECT_EQ(Cell(0, TClockColumn::Link).toString(), u"AND"_s);
    // The fixed list has no conditions, but its exact time is shown.
    EXPECT_EQ(Cell(1, TClockColumn::Start).toString(), u"06:03:20"_s);
    // Bold goes with a value set on the position itself; this start is calculated from the row
    // before.
    EXPECT_FALSE(Cell(1, TClockColumn::Start, TClockTreeModel::BoldRole).toBool());
    EXPECT_TRUE(Cell(1, TClockColumn::PlayTime, TClockTreeModel::VioletRole).toBool());
    EXPECT_EQ(Cell(1, TClockColumn::Mood).toString(), QString());
    EXPECT_EQ(Cell(1, TClockColumn::Link).toString(), QString());
    EXPECT_EQ(Cell(1, TClockColumn::Name, TClockTreeModel::KindRole).toInt(),
              ClockObjTypeNumber(TClockObjType::DetailPlayList));

    // Setting a condition on the position replaces the one taken from the definition and turns the
    // cell bold. PopRow stays usable because no rows are added or removed here.
    Tree.SetCondition(PopRow, TClockColumn::Tempo, u"Wolne"_s);
    Tree.SetAny(PopRow, false);
    EXPECT_TRUE(Cell(0, TClockColumn::Tempo, TClockTreeModel::BoldRole).toBool());
    EXPECT_EQ(Cell(0, TClockColumn::Link).toString(), u"OR"_s);
    EXPECT_TRUE(Cell(0, TClockColumn::Link, TClockTreeModel::BoldRole).toBool());
    // Choosing "any" is a value too: the cell shows it and does not fall back to the definition's
    // two tempos.
    Tree.SetCondition(PopRow, TClockColumn::Tempo, u"dowolne"_s);
    EXPECT_EQ(Cell(0, TClockColumn::Tempo).toString(), u"dowolne"_s);
    EXPECT_EQ(Tree.headerData(ClockColumnNumber(TClockColumn::Link), Qt::Horizontal).toString(), u"Łącznik"_s);
    EXPECT_EQ(Tree.headerData(ClockColumnNumber(TClockColumn::Start), Qt::Horizontal).toString(), u"Godzina"_s);
}

TEST_F(TClockTreeModelTest, DropPositionFollowsWhereTheItemLands)
{
    Tree.Drop(*Pop, 0);
    const QModelIndex Broadcast = Tree.Drop(*BroadcastList->FindById(10002), 1);
    // Row and Parent are what Qt hands to a drop: row -1 means the item was let go on Parent
    // itself, or on empty space when Parent is invalid.
    struct TCase
    {
        const char *Name;
        int Row;
        QModelIndex Parent;
        int Expected;
    };
    // With two top-level rows, empty space appends at 2, and a drop on row 0 lands right behind it
    // at 1. Places inside a broadcast give -1, which means no drop.
    const std::vector<TCase> Cases = {
        {"above the first row", 0, {}, 0},
        {"between rows", 1, {}, 1},
        {"empty space", -1, {}, 2},
        {"on a row", -1, Tree.index(0, 0), 1},
        {"on a broadcast", -1, Broadcast, 2},
        {"among a broadcast's rows", 1, Broadcast, -1},
        {"on a broadcast's row", -1, Tree.index(0, 0, Broadcast), -1},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(Tree.DropIndex(C.Row, C.Parent), C.Expected) << C.Name;

    const auto Data = Mime(*ClockObjList->FindById(12));
    EXPECT_FALSE(Tree.canDropMimeData(Data.get(), Qt::CopyAction, -1, 0, Tree.index(0, 0, Broadcast)));
    // Let go on row 0, the gap is inserted at row 1 and pushes the broadcast to row 2, so the
    // Broadcast index must not be used after this.
    EXPECT_TRUE(Tree.dropMimeData(Data.get(), Qt::CopyAction, -1, 0, Tree.index(0, 0)));
    EXPECT_EQ(Tree.CellIndex(1, TClockColumn::Name).data().toString(), u"Żółta cisza"_s);
    // Empty space would take the item otherwise, so the refusal comes from the read-only state.
    Clock.SetReadOnly(true);
    EXPECT_FALSE(Tree.canDropMimeData(Data.get(), Qt::CopyAction, -1, 0, {}));
}

TEST_F(TClockTreeModelTest, RefusedDropIsReportedAndChangesNothing)
{
    Tree.Drop(*Pop, 0);
    // Pop is pinned to 07:00:00, so a broadcast that begins at 06:00:00 cannot be appended after
    // it.
    ASSERT_EQ(Tree.SetStart(Tree.index(0, 0), 7 * 3600, true), QString());
    QStringList Refusals;
    // The view gets just false from dropMimeData; the text for the user travels by this signal and
    // must come exactly once.
    QObject::connect(&Tree, &TClockTreeModel::DropRefused, [&](const QString &Text) { Refusals << Text; });
    const auto Data = Mime(*BroadcastList->FindById(10001));
    EXPECT_FALSE(Tree.dropMimeData(Data.get(), Qt::CopyAction, -1, 0, {}));
    ASSERT_EQ(Refusals.size(), 1);
    EXPECT_EQ(Refusals[0],
              u"Niewłaściwa godzina początkowa 06:00:00. \r\nGodzina powinna być późniejsza niż 07:00:00."_s);
    EXPECT_EQ(Tree.rowCount(), 1);
}

TEST_F(TClockTreeModelTest, RenamedDefinitionShowsItsNewName)
{
    Tree.Drop(*Pop, 0);
    Tree.Drop(*BroadcastList->FindById(10002), 1);
    ClockObjList->FindById(4)->SetName(u"Pop nowy"_s);
    // The change is announced by hand here, in place of a notification from the list. The tree
    // must then show the new name in the row it already has.
    Tree.ObjectChanged(TObjectChange::Changed, ClockObjList->FindById(4));
    EXPECT_EQ(Tree.CellIndex(0, TClockColumn::Name).data().toString(), u"Pop nowy"_s);
}

TEST_F(TClockTreeModelTest, EditableCellsDependOnKindAndMode)
{
    Tree.Drop(*Pop, 0);
    Tree.Drop(*ClockObjList->FindById(12), 1);
    Tree.Drop(*BroadcastList->FindById(10002), 2);
    // Asks through flags, as a view does before it opens an editor.
    auto Editable = [&](const QModelIndex &Index) { return bool(Tree.flags(Index) & Qt::ItemIsEditable); };
    const QModelIndex Broadcast = Tree.index(2, 0);
    struct TCase
    {
        const char *Name;
        QModelIndex Index;
        bool Expected;
    };
    // Kind decides as much as column: a gap has an editable play time but no conditions, while a
    // row inside a broadcast allows conditions but not a start.
    const std::vector<TCase> Cases = {
        {"category start", Tree.CellIndex(0, TClockColumn::Start), true},
        {"category name", Tree.CellIndex(0, TClockColumn::Name), false},
        {"category link", Tree.CellIndex(0, TClockColumn::Link), true},
        {"gap play time", Tree.CellIndex(1, TClockColumn::PlayTime), true},
        {"gap condition", Tree.CellIndex(1, TClockColumn::Mood), false},
        {"broadcast start", Tree.CellIndex(2, TClockColumn::Start), false},
        {"broadcast row condition", Tree.CellIndex(0, TClockColumn::Tempo, Broadcast), true},
        {"broadcast row start", Tree.CellIndex(0, TClockColumn::Start, Broadcast), false},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(Editable(C.Index), C.Expected) << C.Name;
    // The category start was editable in the first case, so the mode alone makes the difference.
    Clock.SetReadOnly(true);
    EXPECT_FALSE(Editable(Tree.CellIndex(0, TClockColumn::Start)));

    // A broadcast being built without a begin leaves gaps alone until the begin is set.
    TClockModel Show(TClockModel::TMode::Broadcast);
    Show.DropItem(*ClockObjList->FindById(12), 0);
    // The second argument picks a row inside a broadcast; -1 means the top-level position itself.
    EXPECT_FALSE(Show.CanEdit(0, -1, TClockColumn::PlayTime));
    ASSERT_EQ(Show.SetBroadcastBegin(3600), QString());
    EXPECT_TRUE(Show.CanEdit(0, -1, TClockColumn::PlayTime));
}

TEST_F(TClockTreeModelTest, CharacteristicDialogOffersWhatThePositionMayUse)
{
    Tree.Drop(*Pop, 0);
    Tree.Drop(*BroadcastList->FindById(10002), 1);
    // Pop narrows types to Rock: a position may only narrow further; it has no mood list.
    EXPECT_EQ(Clock.ConditionCandidates(0, -1, TClockColumn::Type), QStringList{u"Rock"_s});
    EXPECT_EQ(Clock.ConditionCandidates(0, -1, TClockColumn::Mood), QStringList{u"Wesoły"_s});
    // The first row inside the broadcast is offered both types of the fake option lists, in their
    // stored order.
    EXPECT_EQ(Clock.ConditionCandidates(1, 0, TClockColumn::Type), (QStringList{u"Rock"_s, u"Pop"_s}));
}

TEST_F(TClockTreeModelTest, ChoiceListPutsBroadcastsFirstAndFilters)
{
    TClockObjChoiceModel Choices(true);
    QAbstractItemModelTester ChoiceTester(&Choices, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Reads the rows afresh on each call, so it can be used again after a filter change.
    auto Names = [&] {
        QStringList List;
        for (int I = 0; I < Choices.rowCount(); ++I)
            List << Choices.index(I).data().toString();
        return List;
    };
    // Broadcasts lead, then the items by name. Poranek shows its fixed hours in the caption,
    // Wieczór has none to show.
    EXPECT_EQ(Names(),
              (QStringList{u"Poranek (06:00:00 - 09:00:00)"_s, u"Wieczór"_s, u"Lista \"złota\""_s, u"Pop"_s,
                           u"Reklama o"_s, u"Żółta cisza"_s}));
    // Lower-case "pop" finds "Pop": the filter ignores case.
    Choices.SetFilter(u"pop"_s);
    EXPECT_EQ(Names(), QStringList{u"Pop"_s});
    Choices.SetFilter(u"o"_s);
    EXPECT_EQ(Names().first(), u"Poranek (06:00:00 - 09:00:00)"_s);
    // The filter is cleared first, so the next list differs from the first one by the missing
    // broadcasts alone.
    Choices.SetFilter(QString());
    Choices.SetWithBroadcasts(false);
    EXPECT_EQ(Names().first(), u"Lista \"złota\""_s);
    // mimeData hands over a new object, hence the unique_ptr. Decoding it must lead back to the
    // very object in the list, not to an equal copy.
    std::unique_ptr<QMimeData> Data(Choices.mimeData({Choices.index(0)}));
    ASSERT_TRUE(Data);
    EXPECT_EQ(ClockItemFromMime(Data->data(ClockItemMimeType)), ClockObjList->FindById(5));
}
