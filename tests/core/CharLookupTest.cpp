/*
 * Checks the lookups of characteristic options by id, name and position, and the adding of new
 * ones, against a fake provider of option lists. SetCharOptionLists installs the provider for the
 * whole process, and the free functions then ask it. The fixture therefore installs a fresh fake
 * before each test and removes it afterwards, and a last test covers the state with no provider at
 * all.
 */
#include "TestEnv.h"
#include "core/uArUtils.h"

#include <QHash>

namespace {

// Option lists as the rules module keeps them: per kind, options in list order and a last id.
class TFakeCharOptions : public ICharOptionLists
{
public:
    struct TOption
    {
        int Id;
        QString Name;
    };
    // Keyed by the integer value of the kind; a kind without an entry reads as an empty list.
    QHash<int, QList<TOption>> Lists;
    QHash<int, int> LastIds;
    // Counts the calls of OptionCount, which is const, hence mutable. A test compares it before
    // and after a call to see whether the lists were consulted.
    mutable int Lookups = 0;

    bool HasKind(TCharKind) const override { return true; }
    int OptionCount(TCharKind Kind) const override
    {
        ++Lookups;
        return int(Lists.value(int(Kind)).size());
    }
    // Index must lie below OptionCount of the same kind, since at() does not accept a position
    // outside the list.
    int OptionId(TCharKind Kind, int Index) const override { return Lists.value(int(Kind)).at(Index).Id; }
    QString OptionName(TCharKind Kind, int Index) const override { return Lists.value(int(Kind)).at(Index).Name; }
    void AppendOption(TCharKind Kind, int Id, const QString &Name) override { Lists[int(Kind)].append({Id, Name}); }
    int GetLastId(TCharKind Kind) const override { return LastIds.value(int(Kind), -1); }
    void SetLastId(TCharKind Kind, int Id) override { LastIds[int(Kind)] = Id; }
};

class CharLookupTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        FLists = std::make_shared<TFakeCharOptions>();
        // Key 2 is TCharKind::Tempo. The ids 4 and 7 differ from the positions 0 and 1, so mixing
        // up the two would show.
        FLists->Lists[2] = {{4, QStringLiteral("Wolne")}, {7, QStringLiteral("Szybkie")}};
        FLists->LastIds[2] = 7;
        SetCharOptionLists(FLists);
    }
    void TearDown() override
    {
        SetCharOptionLists(nullptr);
        TTestEnv::TearDown();
    }
    // Shared with the installed provider, so a test can change the lists after SetUp and the
    // lookups see it.
    std::shared_ptr<TFakeCharOptions> FLists;
};

} // namespace

TEST(CharKinds, NamesAndKeys)
{
    // Indexed by CharKindNumber, so the order of the names is part of what is checked.
    const char16_t *Names[] = {u"Typ", u"Nastrój", u"Tempo", u"Wokal", u"Język", u"Lata"};
    for (TCharKind Kind : AllCharKinds) {
        const int Number = CharKindNumber(Kind);
        EXPECT_EQ(CharKindFromNumber(Number), Kind);
        EXPECT_EQ(CharKindName(Kind), QString::fromUtf16(Names[Number]));
        EXPECT_EQ(CharKindKey(Kind), QString::fromUtf16(Names[Number]));
    }
    // The nearest numbers on either side of the valid range 0 to 5.
    for (int Number : {-1, 6})
        EXPECT_FALSE(CharKindFromNumber(Number));
}

TEST_F(CharLookupTest, FindsOptionsByIdAndByNameIgnoringCase)
{
    EXPECT_EQ(CharOptionName(TCharKind::Tempo, 7), u"Szybkie");
    EXPECT_TRUE(CharOptionName(TCharKind::Tempo, 5).isEmpty());
    // Ids belong to their kind: 7 exists under Tempo but not here.
    EXPECT_TRUE(CharOptionName(TCharKind::Atmosphere, 7).isEmpty());
    EXPECT_EQ(CharOptionIndex(TCharKind::Tempo, 7), 1);
    EXPECT_EQ(CharOptionIndex(TCharKind::Tempo, 5), -1);
    EXPECT_EQ(CharOptionId(TCharKind::Tempo, QStringLiteral("WOLNE")), 4);
    EXPECT_EQ(CharOptionId(TCharKind::Tempo, QStringLiteral("Średnie")), -1);
}

TEST_F(CharLookupTest, NoneIdIsEmptyWithoutLookingUp)
{
    // Plants an option that really has the id -1, so a lookup would return its name instead of an
    // empty text.
    FLists->Lists[2].append({-1, QStringLiteral("błędna opcja")});
    const int Before = FLists->Lookups;
    EXPECT_TRUE(CharOptionNameOrEmpty(TCharKind::Tempo, -1).isEmpty());
    EXPECT_EQ(FLists->Lookups, Before);
    EXPECT_EQ(CharOptionNameOrEmpty(TCharKind::Tempo, 4), u"Wolne");
}

TEST_F(CharLookupTest, AddCharOptionTakesTheNextIdAfterTheLastOne)
{
    FLists->Lists[2].removeLast(); // the highest id given stays 7 even when its option is gone
    // The id comes from the stored last id, 7 + 1 = 8, and not from the highest one left in the
    // list, which would give 5.
    EXPECT_EQ(AddCharOption(TCharKind::Tempo, QStringLiteral("Średnie")), 8);
    EXPECT_EQ(FLists->LastIds[2], 8);
    EXPECT_EQ(CharOptionId(TCharKind::Tempo, QStringLiteral("średnie")), 8);
}

TEST(CharLookupWithoutLists, FindsNothing)
{
    // Without a provider, adding must fail with -1, just as an unknown name does.
    SetCharOptionLists(nullptr);
    EXPECT_TRUE(CharOptionName(TCharKind::Type, 1).isEmpty());
    EXPECT_EQ(CharOptionId(TCharKind::Type, QStringLiteral("Pop")), -1);
    EXPECT_EQ(AddCharOption(TCharKind::Type, QStringLiteral("Pop")), -1);
}
