/*
 * Checks the list of clock files in a folder: which files it takes, how it names and sorts them,
 * when a refresh reports a change, and which extra entries a choice list gets. Small clock files
 * are written into the test's folder before the list reads it.
 */
#include "ClocksTestEnv.h"

#include "clocks/uTimerList.h"
#include "core/uFileUtils.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

class TTimerListTest : public TClocksTest
{
protected:
    // With an empty name the attribute is left out, and the list is then expected to use the file
    // name without .ctm.
    QString Clock(const QString &File, const QString &Name)
    {
        const QString Path = HomeFile(u"Zegary/"_s + File);
        const QByteArray Attr = Name.isEmpty() ? QByteArray() : " name=\"" + ToCp1250(Name) + "\"";
        WriteFileBytes(Path, "\r\n  <clock" + Attr + "/>\r\n");
        return Path;
    }
};

std::vector<QString> Names(const TTimerList &L)
{
    std::vector<QString> R;
    for (int I = 0; I < L.Count(); ++I)
        R.push_back(L.At(I).Name);
    return R;
}

} // namespace

TEST_F(TTimerListTest, ListsClocksByNameOnceEach)
{
    // File order and name order differ on purpose: a.ctm has to come last in the list.
    Clock(u"a.ctm"_s, u"wieczór"_s);
    Clock(u"b.ctm"_s, u"Poranek"_s);
    Clock(u"c.ctm"_s, u"poranek"_s); // same name, ignoring case: not listed
    Clock(u"Poranek.wersja.ctm"_s, QString());
    WriteFileBytes(HomeFile(u"Zegary/notes.txt"_s), "x");
    TTimerList L(HomeFile(u"Zegary"_s));
    EXPECT_TRUE(L.Refresh());
    EXPECT_EQ(Names(L), (std::vector<QString>{u"Poranek"_s, u"Poranek.wersja"_s, u"wieczór"_s}));
    EXPECT_EQ(L.NameOf(HomeFile(u"Zegary/b.ctm"_s)), u"Poranek"_s);
    // The second file with a known name is not listed, so asking for it gives an empty name.
    EXPECT_EQ(L.NameOf(HomeFile(u"Zegary/c.ctm"_s)), QString());
    // Nothing has changed on disk since the last call, so false is expected.
    EXPECT_FALSE(L.Refresh());

    QFile::remove(HomeFile(u"Zegary/a.ctm"_s));
    EXPECT_TRUE(L.Refresh());
    EXPECT_EQ(L.Count(), 2);
    EXPECT_TRUE(L.Delete(HomeFile(u"Zegary/b.ctm"_s)));
    EXPECT_FALSE(QFile::exists(HomeFile(u"Zegary/b.ctm"_s)));
}

TEST_F(TTimerListTest, ChoiceListEntries)
{
    Clock(u"a.ctm"_s, u"A"_s);
    TTimerList L(HomeFile(u"Zegary"_s));
    L.Refresh();
    struct TCase
    {
        TTimerChoiceFlags Flags;
        std::vector<QString> Captions;
    };
    // With both flags set, the empty clock entry takes the place of the no clock entry.
    const std::vector<TCase> Cases = {
        {{}, {u"A"_s}},
        {TTimerChoiceFlag::FromFile | TTimerChoiceFlag::CreateNew | TTimerChoiceFlag::EmptyClock |
             TTimerChoiceFlag::NoClock,
         {u"Załaduj z pliku"_s, u"Utwórz nowy"_s, u"A"_s, u"Pusty zegar"_s}},
        {TTimerChoiceFlag::NoClock, {u"A"_s, u"Brak zegara"_s}},
    };
    for (const TCase &C : Cases) {
        std::vector<QString> Captions;
        for (const TTimerChoice &E : L.FillChoiceList(C.Flags))
            Captions.push_back(E.Caption);
        EXPECT_EQ(Captions, C.Captions) << C.Flags.toInt();
    }
    const auto Full = L.FillChoiceList(TTimerChoiceFlag::FromFile | TTimerChoiceFlag::CreateNew);
    EXPECT_EQ(Full[0].Key, u"_tio_from__file__"_s);
    EXPECT_EQ(Full[1].Key, u"_tio_create__new__"_s);
    // Fixed entries have fixed keys, while a clock is identified by its full path.
    EXPECT_EQ(Full[2].Key, HomeFile(u"Zegary/a.ctm"_s));
}
