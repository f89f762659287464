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
    QHash<int, QList<TOption>> Lists;
    QHash<int, int> LastIds;
    mutable int Lookups = 0;

    bool HasKind(int Kind) const override { return Kind >= 0 && Kind < CharKindCount; }
    int OptionCount(int Kind) const override
    {
        ++Lookups;
        return int(Lists.value(Kind).size());
    }
    int OptionId(int Kind, int Index) const override { return Lists.value(Kind).at(Index).Id; }
    QString OptionName(int Kind, int Index) const override { return Lists.value(Kind).at(Index).Name; }
    void AppendOption(int Kind, int Id, const QString &Name) override { Lists[Kind].append({Id, Name}); }
    int GetLastId(int Kind) const override { return LastIds.value(Kind, -1); }
    void SetLastId(int Kind, int Id) override { LastIds[Kind] = Id; }
};

class CharLookupTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        FLists = std::make_shared<TFakeCharOptions>();
        FLists->Lists[2] = {{4, QStringLiteral("Wolne")}, {7, QStringLiteral("Szybkie")}};
        FLists->LastIds[2] = 7;
        SetCharOptionLists(FLists);
    }
    void TearDown() override
    {
        SetCharOptionLists(nullptr);
        TTestEnv::TearDown();
    }
    std::shared_ptr<TFakeCharOptions> FLists;
};

} // namespace

TEST(CharKinds, NamesAndKeys)
{
    const char16_t *Names[] = {u"Typ", u"Nastrój", u"Tempo", u"Wokal", u"Język", u"Lata"};
    for (int Kind = 0; Kind < CharKindCount; ++Kind) {
        EXPECT_EQ(CharKindName(Kind), QString::fromUtf16(Names[Kind]));
        EXPECT_EQ(CharKindKey(Kind), QString::fromUtf16(Names[Kind]));
    }
    for (int Kind : {-1, 6}) {
        EXPECT_EQ(CharKindName(Kind), u"Nieznany");
        EXPECT_TRUE(CharKindKey(Kind).isEmpty());
    }
}

TEST_F(CharLookupTest, FindsOptionsByIdAndByNameIgnoringCase)
{
    EXPECT_EQ(CharOptionName(2, 7), u"Szybkie");
    EXPECT_TRUE(CharOptionName(2, 5).isEmpty());
    EXPECT_TRUE(CharOptionName(1, 7).isEmpty());
    EXPECT_EQ(CharOptionIndex(2, 7), 1);
    EXPECT_EQ(CharOptionIndex(2, 5), -1);
    EXPECT_EQ(CharOptionId(2, QStringLiteral("WOLNE")), 4);
    EXPECT_EQ(CharOptionId(2, QStringLiteral("Średnie")), -1);
    EXPECT_EQ(CharOptionId(9, QStringLiteral("Wolne")), -1);
}

TEST_F(CharLookupTest, NoneIdIsEmptyWithoutLookingUp)
{
    FLists->Lists[2].append({-1, QStringLiteral("błędna opcja")});
    const int Before = FLists->Lookups;
    EXPECT_TRUE(CharOptionNameOrEmpty(2, -1).isEmpty());
    EXPECT_EQ(FLists->Lookups, Before);
    EXPECT_EQ(CharOptionNameOrEmpty(2, 4), u"Wolne");
}

TEST_F(CharLookupTest, AddCharOptionTakesTheNextIdAfterTheLastOne)
{
    FLists->Lists[2].removeLast(); // the highest id given stays 7 even when its option is gone
    EXPECT_EQ(AddCharOption(2, QStringLiteral("Średnie")), 8);
    EXPECT_EQ(FLists->LastIds[2], 8);
    EXPECT_EQ(CharOptionId(2, QStringLiteral("średnie")), 8);
    EXPECT_EQ(AddCharOption(6, QStringLiteral("x")), -1);
}

TEST(CharLookupWithoutLists, FindsNothing)
{
    SetCharOptionLists(nullptr);
    EXPECT_TRUE(CharOptionName(0, 1).isEmpty());
    EXPECT_EQ(CharOptionId(0, QStringLiteral("Pop")), -1);
    EXPECT_EQ(AddCharOption(0, QStringLiteral("Pop")), -1);
}
