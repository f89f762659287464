/*
 * Checks the list of clock objects: reading and writing kategorie.xml, handing out ids and names,
 * and telling listeners about changes. Reading is forgiving, since entries the list cannot keep
 * are dropped and the advertisement item is put back if it is missing or renamed. Some tests use a
 * TClockObjList of their own; those about listeners, saved texts and shutdown use the global
 * ClockObjList, which InitClockObjects and DoneClockObjects load and save.
 */
#include "ClocksTestEnv.h"

#include "rules/HTMLParser.h"

#include <QDir>
#include <QFile>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

class TClockObjListTest : public TClocksTest
{};

QByteArray Cp1250Lines(const QStringList &Lines)
{
    return XmlLinesToBytes(Lines);
}

// The last id is passed separately, as text, so that a test can give the file a value that does
// not fit its items.
void WriteCatList(const QString &Path, const QStringList &Objs, const QString &LastId)
{
    QStringList Lines{QString(), u"  <CatList lastId=\"%1\">"_s.arg(LastId)};
    for (const QString &O : Objs)
        Lines << u"    "_s + O;
    Lines << u"  </CatList>"_s;
    WriteFileBytes(Path, Cp1250Lines(Lines));
}

struct TRecordingListener : INotifyListener
{
    std::vector<std::pair<TObjectChange, QString>> Calls;
    // Stays -1 if no notification arrives, a value Count() cannot give.
    int CountSeenFromOtherThread = -1;
    void ObjectChanged(TObjectChange Change, TBaseClockObject *Item) override
    {
        // The name is copied during the call, because a removed item may be gone by the time the
        // test compares.
        Calls.emplace_back(Change, Item->Name());
        // Another thread can only get through when the list's lock is free.
        std::thread Other([this] { CountSeenFromOtherThread = ClockObjList->Count(); });
        // If the list still held the lock Count() needs, this join would not return: the test
        // would hang instead of failing.
        Other.join();
    }
};

} // namespace

TEST_F(TClockObjListTest, FileReadsAndWritesBackByteForByte)
{
    LoadFixtureLists();
    ASSERT_EQ(ClockObjList->Count(), 4);
    // The list also holds 9901, but predefined ids do not count here. The highest ordinary id is
    // 12, so new items go on from there.
    EXPECT_EQ(ClockObjList->LastId(), 12);
    EXPECT_FALSE(ClockObjList->Modified());

    auto *Pop = dynamic_cast<TCategory *>(ClockObjList->FindById(4));
    ASSERT_TRUE(Pop);
    EXPECT_EQ(Pop->GetPlayTime(), 200);
    EXPECT_FALSE(Pop->ExTime());
    EXPECT_EQ(Pop->Properties().lab1, u"Sony"_s);
    EXPECT_EQ(Pop->Properties().List(TCharKind::Type), QList<int>{3});
    // The list order has to survive, since ConditionText builds its text from the ids in that
    // order.
    EXPECT_EQ(Pop->Properties().List(TCharKind::Tempo), (QList<int>{2, 5}));
    EXPECT_EQ(ConditionText(Pop->Properties().List(TCharKind::Tempo), TCharKind::Tempo), u"Wolne,Szybkie"_s);

    auto *List = dynamic_cast<TDetailPlayList *>(ClockObjList->FindById(5));
    ASSERT_TRUE(List);
    EXPECT_EQ(List->Name(), u"Lista \"złota\""_s);
    EXPECT_EQ(List->Songs(), (QList<int>{1234, 77}));

    auto *Blank = dynamic_cast<TBlankCategory *>(ClockObjList->FindById(12));
    ASSERT_TRUE(Blank);
    EXPECT_EQ(Blank->Name(), u"Żółta cisza"_s);
    EXPECT_EQ(Blank->Info(), u"Uwaga <nowa>"_s);
    EXPECT_EQ(Blank->UserInfo(), u"Blok A"_s);
    EXPECT_EQ(Blank->SepEnb(), 0);
    EXPECT_TRUE(Blank->HPrior());
    EXPECT_TRUE(ClockObjList->IsPredefined(9901));
    EXPECT_FALSE(ClockObjList->IsPredefined(12));

    // Nothing has changed since loading, so the write has to be forced.
    ASSERT_TRUE(ClockObjList->Save(true));
    EXPECT_EQ(ReadFileBytes(TClockObjList::FileName()), Fixture(u"kategorie.xml"_s));
}

TEST_F(TClockObjListTest, ReadingSkipsWhatItCannotKeep)
{
    // Entries for types 1 and 4, for a missing type, for an id above the range and for an id
    // already taken are dropped one by one; the rest of the file is still read.
    WriteCatList(TClockObjList::FileName(),
                 {u"<obj objType=\"0\" objName=\"A\" id=\"7\"/>"_s,
                  u"<obj objType=\"1\" objName=\"Undefined\" id=\"8\"/>"_s,
                  u"<obj objType=\"4\" objName=\"Broadcast\" id=\"9\"/>"_s, u"<obj objName=\"NoType\" id=\"10\"/>"_s,
                  u"<obj objType=\"3\" objName=\"TooHigh\" id=\"10001\"/>"_s,
                  u"<obj objType=\"0\" objName=\"Second7\" id=\"7\"/>"_s,
                  u"<obj objType=\"2\" objName=\"L\" id=\"3\"><Item/><Item songId=\"x\"/><Item songId=\"5\"/></obj>"_s,
                  u"<obj objType=\"5\" objName=\"BI\" id=\"9950\"/>"_s},
                 u"9950"_s);
    TClockObjList L;
    ASSERT_TRUE(L.Load());
    // 3, 7, 9901 (added) and 9950; the predefined range does not raise lastId.
    EXPECT_EQ(L.Count(), 4);
    // The file claims 9950 but the result is 7, the highest id kept below the predefined range.
    // Taking the 9950 over would leave no room for new items.
    EXPECT_EQ(L.LastId(), 7);
    EXPECT_EQ(L.FindById(7)->Name(), u"A"_s);
    EXPECT_FALSE(L.FindById(8) || L.FindById(9) || L.FindById(10) || L.FindById(10001));
    auto *Cat = L.FindById(7);
    // The entry has just a type, a name and an id, so the values from here on are the defaults for
    // missing attributes.
    EXPECT_EQ(Cat->GetPlayTime(), DefaultClockPlayTime);
    EXPECT_TRUE(Cat->ExTime());
    EXPECT_TRUE(Cat->Rest());
    EXPECT_EQ(Cat->SCat(), 1);
    EXPECT_EQ(Cat->SepEnb(), 2);
    EXPECT_TRUE(Cat->Properties().IsEmpty());
    EXPECT_TRUE(Cat->Properties().any);
    auto *List = dynamic_cast<TDetailPlayList *>(L.FindById(3));
    ASSERT_TRUE(List);
    // Of three songs one is kept: a missing or non-numeric songId drops that song and not the
    // whole list.
    EXPECT_EQ(List->Songs(), QList<int>{5});
    EXPECT_TRUE(List->RepList());
    EXPECT_FALSE(List->RndList());
    EXPECT_EQ(L.FindById(9950)->ObjType(), TClockObjType::BroadcastItem);
    // Items are kept in the order of their id text.
    EXPECT_EQ(L.ItemAt(0)->Id(), 3);
    EXPECT_EQ(L.ItemAt(1)->Id(), 7);
    EXPECT_EQ(L.ItemAt(2)->Id(), 9901);
}

TEST_F(TClockObjListTest, MissingFileGivesOnlyTheAdvertisementItem)
{
    TClockObjList L;
    EXPECT_TRUE(L.Load());
    ASSERT_EQ(L.Count(), 1);
    auto *Ad = dynamic_cast<TBlankCategory *>(L.FindById(AdvertisementId));
    ASSERT_TRUE(Ad);
    EXPECT_EQ(Ad->Name(), u"Reklama o"_s);
    EXPECT_EQ(Ad->Info(), u"\"Reklama o\""_s);
    EXPECT_TRUE(Ad->Pred());
    EXPECT_FALSE(Ad->ExTime());
    EXPECT_EQ(Ad->SCat(), 3);
    EXPECT_EQ(Ad->GetPlayTime(), DefaultClockPlayTime);
    // Adding the item counts as a change, so the next save creates the file.
    EXPECT_TRUE(L.Modified());
    // The advertisement item has a predefined id, so the ordinary ids still start from the
    // beginning: -1 + 1 = 0.
    EXPECT_EQ(L.LastId(), -1);
    EXPECT_EQ(L.NextId(), 0);
}

TEST_F(TClockObjListTest, RenamedAdvertisementItemGetsItsNameBack)
{
    // The item is in the file under its predefined id but with another name. The name is corrected
    // in place, so the count stays 1.
    WriteCatList(TClockObjList::FileName(), {u"<obj objType=\"3\" objName=\"Spoty\" id=\"9901\" pred=\"1\"/>"_s},
                 u"-1"_s);
    TClockObjList L;
    L.Load();
    EXPECT_EQ(L.Count(), 1);
    EXPECT_EQ(L.FindById(AdvertisementId)->Name(), u"Reklama o"_s);
}

TEST_F(TClockObjListTest, UnreadableFileIsLoggedAndStartUpGoesOn)
{
    QDir().mkpath(TClockObjList::FileName()); // a folder cannot be read as a file
    TClockObjList L;
    // Load reports the failure, yet the list stays usable and still has the advertisement item.
    EXPECT_FALSE(L.Load());
    EXPECT_TRUE(L.FindById(AdvertisementId));
}

TEST_F(TClockObjListTest, AddedItemsGetUniqueNamesAndNextIds)
{
    TClockObjList L;
    L.Load();
    // A taken name gets the first free number appended to its full text, so a second "Pop (1)"
    // becomes "Pop (1) (1)" and not "Pop (2)". Case matters, which leaves "pop" as it is, and an
    // empty name stays empty.
    const std::vector<std::pair<QString, QString>> Cases = {
        {u"Pop"_s, u"Pop"_s}, {u"Pop"_s, u"Pop (1)"_s},         {u"Pop"_s, u"Pop (2)"_s},
        {u"pop"_s, u"pop"_s}, {u"Pop (1)"_s, u"Pop (1) (1)"_s}, {QString(), QString()}};
    int ExpectedId = 0;
    for (const auto &[Name, Expected] : Cases) {
        auto Item = std::make_unique<TCategory>();
        Item->SetName(Name);
        TBaseClockObject *Added = L.Add(std::move(Item));
        ASSERT_TRUE(Added) << Name.toStdString();
        EXPECT_EQ(Added->Name(), Expected);
        EXPECT_EQ(Added->Id(), ExpectedId++);
        EXPECT_EQ(Added->Owner(), &L);
    }
    EXPECT_EQ(L.FindByName(u"Pop (2)"_s)->Id(), 2);
    EXPECT_FALSE(L.FindByName(u"POP"_s));
}

TEST_F(TClockObjListTest, AddRefusesTakenIdsAndExhaustedRange)
{
    // 9899 is the last id handed out automatically. With it taken, NextId gives -1 and an Add
    // without an id returns null.
    WriteCatList(TClockObjList::FileName(), {u"<obj objType=\"0\" objName=\"Last\" id=\"9899\"/>"_s}, u"9899"_s);
    TClockObjList L;
    L.Load();
    EXPECT_EQ(L.NextId(), -1);
    EXPECT_FALSE(L.Add(std::make_unique<TCategory>()));
    EXPECT_FALSE(L.Add(std::make_unique<TCategory>(), 9899));
    // A free id can still be given explicitly after the automatic range has run out.
    EXPECT_TRUE(L.Add(std::make_unique<TCategory>(), 100));
}

TEST_F(TClockObjListTest, ListenersHearChangesAfterTheLockIsReleased)
{
    // The listener asks the global list for its count, so this test cannot use a local one.
    ClockObjList = std::make_unique<TClockObjList>();
    ClockObjList->Load();
    auto Listener = std::make_shared<TRecordingListener>();
    ClockObjList->AddListener(Listener);

    auto Item = std::make_unique<TCategory>();
    Item->SetName(u"Rock"_s);
    TBaseClockObject *Rock = ClockObjList->Add(std::move(Item));
    Rock->SetPlayTime(300);
    // A setter reports only a real change; otherwise Expected would need a third Changed entry.
    Rock->SetPlayTime(300); // unchanged: no notification
    Rock->SetHPrior(true);
    ClockObjList->RemoveById(Rock->Id());

    const std::vector<std::pair<TObjectChange, QString>> Expected = {{TObjectChange::Added, u"Rock"_s},
                                                                     {TObjectChange::Changed, u"Rock"_s},
                                                                     {TObjectChange::Changed, u"Rock"_s},
                                                                     {TObjectChange::Removed, u"Rock"_s}};
    EXPECT_EQ(Listener->Calls, Expected);
    // The removed item has left the list before the listeners hear of it.
    EXPECT_EQ(Listener->CountSeenFromOtherThread, 1);
    // Removal goes by raw pointer. The test's shared_ptr keeps the listener alive, so its Calls
    // can still be checked after the next Add.
    ClockObjList->RemoveListener(Listener.get());
    ClockObjList->Add(std::make_unique<TCategory>());
    EXPECT_EQ(Listener->Calls.size(), Expected.size());
}

TEST_F(TClockObjListTest, TypedTextsSurviveCharactersThatWouldBreakTheFile)
{
    ClockObjList = std::make_unique<TClockObjList>();
    ClockObjList->Load();
    // The texts hold characters with a meaning in markup. "a &amp; b" is the awkward one: it was
    // typed that way and must not come back as "a & b", even though a plain ampersand is stored
    // unescaped.
    const std::vector<QString> Texts = {u"R&B"_s, u"Blok >> A <b>"_s, u"a &amp; b"_s, u"say \"x\" and 'y'"_s,
                                        u"Łódź"_s};
    for (const QString &Text : Texts) {
        auto Item = std::make_unique<TCategory>();
        Item->SetName(Text);
        Item->SetUserInfo(Text);
        Item->Properties().lab1 = Text;
        ClockObjList->Add(std::move(Item));
    }
    ASSERT_TRUE(ClockObjList->Save(true));
    // A second list reads the file from scratch, so the texts compared come from disk and not from
    // the objects just added.
    TClockObjList Reread;
    Reread.Load();
    for (const QString &Text : Texts) {
        const TBaseClockObject *Item = Reread.FindByName(Text);
        ASSERT_TRUE(Item) << Text.toStdString();
        EXPECT_EQ(Item->UserInfo(), Text);
        EXPECT_EQ(Item->Properties().lab1, Text);
    }
    // A plain ampersand is stored as typed, as older files have it.
    EXPECT_TRUE(ReadFileBytes(TClockObjList::FileName()).contains("UserInfo=\"R&B\""));
}

TEST_F(TClockObjListTest, EmptyNameIsNotWritten)
{
    TCategory Item;
    THTMLParser Tree;
    TTagNode *Node = Tree.Root()->AddTag(u"obj"_s);
    Item.SaveToNode(Node);
    // The attribute is left out altogether instead of being written empty, and reading the node
    // back still gives an empty name.
    EXPECT_EQ(Node->Attributes.IndexOfName(u"objName"_s), -1);
    TCategory Back;
    Back.LoadFromNode(Node);
    EXPECT_EQ(Back.Name(), QString());
}

TEST_F(TClockObjListTest, DoneSavesOnlyWhenModified)
{
    LoadFixtureLists();
    // With the file gone, its absence after DoneClockObjects proves that an unmodified list was
    // not written.
    QFile::remove(TClockObjList::FileName());
    DoneClockObjects();
    EXPECT_FALSE(QFile::exists(TClockObjList::FileName()));
    InitClockObjects(); // missing now: the advertisement item is added and must be kept
    DoneClockObjects();
    EXPECT_TRUE(ReadFileBytes(TClockObjList::FileName()).contains("objName=\"Reklama o\""));
}
