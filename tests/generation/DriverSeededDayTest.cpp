#include "DriverFixture.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The positions of a generated day: song id, start and length of each.
QString DayText(const TRandTimer &Timer)
{
    QStringList Lines;
    for (const TDrawnPosition &P : Timer.DrawnPositions())
        Lines.append(u"%1@%2+%3"_s.arg(P.SongId).arg(P.Start).arg(P.Length));
    return Lines.join(u' ');
}

} // namespace

class DriverSeededDayTest : public TDriverTest
{
protected:
    void AddLibrary()
    {
        ArOptions->Categories().ParseMixText(ArOptions->Categories().IndexOfId(1), u"1(2)"_s);
        for (int Id = 1; Id <= 600; ++Id) {
            TDBSong &Song = Library->Add(Id, 150000 + (Id * 7919) % 120 * 1000, 1 + Id % 50);
            Song.Cues.Mix = Id % 3 == 0 ? 3000 : -1;
        }
    }

    // Three hours of music with a fixed start each, and an exact-time position; the day's text.
    QString GenerateDay(quint32 Seed, quint8 Flags, std::shared_ptr<TCandidatePool> Pool = {})
    {
        auto Timer = MakeTimer();
        Timer->FixedSeed = Seed;
        Timer->SelectionFlags = Flags;
        if (Pool)
            Timer->CandidatePool = std::move(Pool);
        for (int Hour = 0; Hour < 3; ++Hour)
            for (int Slot = 0; Slot < 15; ++Slot)
                AddCategorySlot(*Timer, Hour * 3600 + Slot * 240, 200000, Slot == 0);
        AddCategorySlot(*Timer, 3 * 3600, 180000, true).SetExactTime(true);
        AddBlank(*Timer, 3 * 3600 + 180, 60000, true);
        Timer->Generate();
        return DayText(*Timer);
    }
};

// A seed repeats a day exactly, and the speed work on the draws must never change which songs a
// seed gives: these days were generated before that work and must stay as they were.
TEST_F(DriverSeededDayTest, SeededDaysStayAsTheyWere)
{
    AddLibrary();
    struct TCase
    {
        quint32 Seed;
        quint8 Flags;
        const char *Expected;
    };
    const TCase Cases[] = {
        {7, 0,
         "160@0+228000 357@228000+151000 89@379000+179000 481@558000+267000 481@825000+267000 "
         "481@1092000+267000 55@1359000+213000 481@1572000+267000 481@1839000+267000 "
         "481@2106000+267000 481@2373000+267000 280@2640000+228000 481@2868000+267000 "
         "74@3135000+194000 481@3329000+269000 481@3600000+267000 152@3867000+236000 "
         "481@4103000+267000 314@4370000+194000 110@4564000+158000 413@4722000+215000 "
         "481@4937000+267000 131@5204000+257000 481@5461000+267000 85@5728000+183000 "
         "481@5911000+267000 403@6178000+225000 481@6403000+267000 489@6670000+259000 "
         "481@6929000+269000 160@7200000+228000 481@7428000+267000 25@7695000+243000 "
         "481@7938000+267000 248@8205000+260000 481@8465000+267000 337@8732000+171000 "
         "481@8903000+267000 95@9170000+173000 481@9343000+267000 56@9610000+212000 "
         "32@9822000+236000 481@10058000+267000 481@10325000+267000 64@10592000+206000 "
         "564@10800000+180000 -1@10980000+60000"},
        {8, sfMethodA,
         "481@0+267000 124@267000+264000 481@531000+267000 122@798000+266000 344@1064000+164000 "
         "481@1228000+267000 383@1495000+245000 216@1740000+172000 481@1912000+267000 "
         "481@2179000+267000 14@2446000+254000 481@2700000+267000 389@2967000+239000 "
         "74@3206000+194000 192@3400000+198000 481@3600000+267000 481@3867000+267000 "
         "193@4134000+195000 259@4329000+249000 481@4578000+267000 481@4845000+267000 "
         "9@5112000+259000 481@5371000+267000 481@5638000+267000 68@5905000+200000 "
         "20@6105000+248000 116@6353000+152000 225@6505000+163000 481@6668000+267000 "
         "7@6935000+263000 162@7200000+226000 481@7426000+267000 58@7693000+210000 "
         "481@7903000+267000 97@8170000+171000 481@8341000+267000 481@8608000+267000 "
         "481@8875000+267000 481@9142000+267000 481@9409000+267000 481@9676000+267000 "
         "481@9943000+266000 83@10209000+185000 479@10394000+149000 13@10543000+257000 "
         "372@10800000+180000 -1@10980000+60000"},
        {9, sfMethodA | sfOldestPlay,
         "194@0+194000 158@194000+230000 481@424000+267000 98@691000+170000 481@861000+267000 "
         "481@1128000+267000 481@1395000+267000 316@1662000+192000 481@1854000+267000 "
         "481@2121000+267000 481@2388000+267000 481@2655000+267000 52@2922000+216000 "
         "77@3138000+191000 481@3329000+269000 166@3600000+222000 8@3822000+260000 "
         "481@4082000+267000 24@4349000+244000 481@4593000+267000 517@4860000+231000 "
         "481@5091000+267000 48@5358000+220000 481@5578000+267000 253@5845000+255000 "
         "585@6100000+163000 40@6263000+228000 367@6491000+261000 55@6752000+213000 "
         "37@6965000+233000 209@7200000+179000 481@7379000+267000 111@7646000+157000 "
         "481@7803000+267000 481@8070000+267000 481@8337000+267000 481@8604000+267000 "
         "5@8871000+263000 481@9134000+267000 187@9401000+201000 481@9602000+267000 "
         "112@9869000+156000 31@10025000+237000 481@10262000+267000 481@10529000+269000 "
         "570@10800000+180000 -1@10980000+60000"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Seed);
        EXPECT_EQ(GenerateDay(Case.Seed, Case.Flags).toStdString(), Case.Expected);
    }
}

// The days of one run share the candidates worked out from the library while it stays the same:
// a day drawn from a pool kept from other days equals the day drawn from a fresh one, and once
// the library changes the pool is worked out anew.
TEST_F(DriverSeededDayTest, CandidatesKeptAcrossDaysGiveTheSameDays)
{
    AddLibrary();
    Library->KnownVersion = 1;
    const auto Pool = std::make_shared<TCandidatePool>();
    for (const quint8 Flags : {quint8(0), quint8(sfMethodA), quint8(sfMethodA | sfOldestPlay)})
        for (const quint32 Seed : {7u, 8u}) {
            SCOPED_TRACE(Seed);
            EXPECT_EQ(GenerateDay(Seed, Flags, Pool), GenerateDay(Seed, Flags));
        }
    // Every song a minute longer: lists kept from before would place other songs.
    for (auto &[Id, Song] : Library->Songs)
        Song->Song_Time += 60000;
    Library->KnownVersion = 2;
    EXPECT_EQ(GenerateDay(7, 0, Pool), GenerateDay(7, 0));
}
