#include "ClocksTestEnv.h"

#include "core/uArUtils.h"

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Options: type 3 "Rock", 4 "Pop"; mood 1 "Wesoły"; tempo 2 "Wolne", 5 "Szybkie"; years 7.
class TFakeOptions : public ICharOptionLists
{
public:
    TFakeOptions()
    {
        FOptions[0] = {{3, u"Rock"_s}, {4, u"Pop"_s}};
        FOptions[1] = {{1, u"Wesoły"_s}};
        FOptions[2] = {{2, u"Wolne"_s}, {5, u"Szybkie"_s}};
        FOptions[5] = {{7, u"1980 - 1989"_s}};
    }
    bool HasKind(int Kind) const override { return Kind >= 0 && Kind < 6; }
    int OptionCount(int Kind) const override { return int(Options(Kind).size()); }
    int OptionId(int Kind, int Index) const override { return Options(Kind).at(Index).first; }
    QString OptionName(int Kind, int Index) const override { return Options(Kind).at(Index).second; }
    void AppendOption(int Kind, int Id, const QString &Name) override { FOptions[Kind].push_back({Id, Name}); }
    int GetLastId(int) const override { return 100; }
    void SetLastId(int, int) override {}

private:
    const std::vector<std::pair<int, QString>> &Options(int Kind) const
    {
        static const std::vector<std::pair<int, QString>> None;
        auto It = FOptions.find(Kind);
        return It == FOptions.end() ? None : It->second;
    }
    std::map<int, std::vector<std::pair<int, QString>>> FOptions;
};

} // namespace

void TClocksTest::SetUp()
{
    TTestEnv::SetUp();
    SetCharOptionLists(std::make_shared<TFakeOptions>());
}

void TClocksTest::TearDown()
{
    BroadcastList.reset();
    ClockObjList.reset();
    SetCharOptionLists(nullptr);
    TTestEnv::TearDown();
}

QString TClocksTest::CopyFixture(const QString &Name, const QString &Target)
{
    const QString Path = HomeFile(Target.isEmpty() ? Name : Target);
    WriteFileBytes(Path, Fixture(Name));
    return Path;
}

QByteArray TClocksTest::Fixture(const QString &Name)
{
    return ReadFileBytes(TestDataPath(u"clocks/"_s + Name));
}

void TClocksTest::LoadFixtureLists()
{
    CopyFixture(u"kategorie.xml"_s);
    CopyFixture(u"audycje.xml"_s);
    InitClockObjects();
    InitBroadcasts();
}
