/*
 * Exercises loading, looking up, editing and saving characteristics, song categories, additional
 * fields and aliases. The usual path is to put files in the test home directory, call
 * InitArOptions to fill the global ArOptions, inspect or change it, then call DoneArOptions and
 * compare the bytes on disk. Files must be in place before the Init call, because that call reads
 * them. Many checks depend on the Modified flag, which decides whether a Done call writes. The
 * colour and mix text tests need no files and call the parsers directly.
 */
#include "XmlTestEnv.h"

#include "core/uArUtils.h"
#include "rules/uArOptions.h"

using namespace Qt::StringLiterals;

namespace {

class Options : public TXmlFilesTest
{
protected:
    void TearDown() override
    {
        // The globals go first, because releasing them can still write into the home directory
        // that the base fixture manages. Some tests have already called DoneArOptions and others
        // never loaded anything, so both calls must cope with having nothing to release.
        DoneArOptions();
        DoneArAdditionalFields();
        TXmlFilesTest::TearDown();
    }
    void Install(const QString &FixtureName, const QString &FileName)
    {
        // The fixture is copied as raw bytes, so later comparisons with the file on disk also
        // cover encoding and line ends.
        WriteFileBytes(HomeFile(FileName), Fixture(FixtureName));
    }
    void InstallRules()
    {
        Install(u"Options_charakterystyki.xml"_s, u"charakterystyki.xml"_s);
        Install(u"Options_dnkat.xml"_s, u"dnkat.xml"_s);
    }
    // Flattens a kind to "id:name" strings in stored order, so one comparison checks ids, names,
    // order and count together. The kind must have an option list, since the result of OptionsOf
    // is dereferenced directly.
    static QStringList OptionNames(TCharKind Kind)
    {
        QStringList R;
        for (const auto &O : OptionsOf(Kind)->Items())
            R << u"%1:%2"_s.arg(O.Id).arg(O.Name);
        return R;
    }
};

TEST_F(Options, CharacteristicsSkipBadOptionsAndKeepTheHighestId)
{
    InstallRules();
    InitArOptions();
    EXPECT_EQ(OptionNames(TCharKind::Type), (QStringList{u"1:Pop"_s, u"7:Rock & Roll"_s, u"8:Disco"_s}));
    EXPECT_EQ(OptionNames(TCharKind::Atmosphere), QStringList{u"2:Wesoły"_s});
    // the last element of a kind sets lastId, never below the ids it holds
    EXPECT_EQ(ArOptions->GetLastId(TCharKind::Type), 8);
    // Only id 2 is held here, yet the last id is 20: the number comes from the file and may run
    // ahead of the options present.
    EXPECT_EQ(ArOptions->GetLastId(TCharKind::Atmosphere), 20);
    // Elements with an unknown kind number are skipped with one log entry each and raise no alert.
    EXPECT_EQ(LogCount(u"Opcje"_s, u"Nieznany charakter: 6"_s), 1);
    EXPECT_EQ(LogCount(u"Opcje"_s, u"Nieznany charakter: -1"_s), 1);
    EXPECT_TRUE(Alerts().isEmpty());

    // the core's lookups see the same lists
    EXPECT_EQ(CharOptionId(TCharKind::Type, u"rock & roll"_s), 7);
    EXPECT_EQ(CharOptionName(TCharKind::Atmosphere, 2), u"Wesoły"_s);
    // The last id is 8, so the new option gets 9. The quotes and angle brackets in its name make
    // the saved file depend on correct XML escaping.
    EXPECT_EQ(AddCharOption(TCharKind::Type, u"\"Nowy\" <typ>"_s), 9);
    ASSERT_TRUE(ArOptions->SaveCharacteristics());
    EXPECT_EQ(ReadFileBytes(HomeFile(u"charakterystyki.xml"_s)), Fixture(u"Options_charakterystyki_saved.xml"_s));

    DoneArOptions();
    // After shutdown a lookup answers -1, the same as for an unknown name.
    EXPECT_EQ(CharOptionId(TCharKind::Type, u"Pop"_s), -1);
    InitArOptions();
    EXPECT_EQ(OptionNames(TCharKind::Type).last(), u"9:\"Nowy\" <typ>"_s);
    // Numbering carries on from the reloaded file: 9 was saved, so the next option gets 10.
    EXPECT_EQ(ArOptions->AddOption(TCharKind::Type, u"Dalej"_s), 10);
}

TEST_F(Options, CategoriesLoadWithMixTableAndAttributions)
{
    InstallRules();
    InitArOptions();
    const TArSongCategories &C = ArOptions->Categories();
    ASSERT_EQ(C.Count(), 5);
    EXPECT_EQ((QList<int>{C.IdAt(0), C.IdAt(1), C.IdAt(2), C.IdAt(3), C.IdAt(4)}), (QList<int>{1, 3, 5, 7, 14}));
    EXPECT_EQ(C.NameOf(3), u"Reklama & spoty"_s);
    EXPECT_EQ(C.ShortNameOf(14), u"BRK"_s);
    // TColor keeps red in the lowest byte, so 0x0000FF is red and 0xFF8000 is full blue with half
    // green.
    EXPECT_EQ(C.ColorOf(3), TColor(0xFF8000));
    EXPECT_EQ(C.ColorOf(5), TColor(0x0000FF));
    EXPECT_EQ(C.ColorOf(1), clNone);
    EXPECT_EQ(C.ColorOf(7), clNone);
    EXPECT_EQ(C.ColorOf(14), clGreen);
    // An unknown id gives clWhite, while the known categories 1 and 7 give clNone, so the two
    // cases stay distinguishable.
    EXPECT_EQ(C.ColorOf(99), clWhite);
    // 255 is the "not found" index, which the mix lookups further down must accept as input.
    EXPECT_EQ(C.IndexOfId(99), 255);
    EXPECT_EQ(C.IdByName(u"JINGLE"_s), 5);
    // Unknown and empty names both fall back to category 1 instead of reporting a failure.
    EXPECT_EQ(C.IdByName(u"nic"_s), 1);
    EXPECT_EQ(C.IdByName(QString()), 1);

    // visible other than 1 hides, only db="1" marks a database category
    EXPECT_TRUE(C.IsHidden(5));
    EXPECT_TRUE(C.IsHidden(7));
    EXPECT_FALSE(C.IsHidden(1));
    QList<QPair<QString, int>> Db;
    C.AddDatabaseCategories(Db);
    EXPECT_EQ(Db, (QList<QPair<QString, int>>{{u"Muzyka"_s, 1}}));

    // The table uses category ids, while the mix methods take indexes, hence the conversion in the
    // loop. 255 seconds appears both for a forbidden pair and for an allowed pair without a time
    // (1 to 3), so MixAllowed has to be checked as well. The table is directional: 1 to 3 is
    // allowed but 3 to 1 is not. Storing seconds in a byte keeps the value modulo 256, so 300, for
    // example, would read back as 44.
    const struct
    {
        int From, To;
        bool Allowed;
        int Seconds;
    } Mix[] = {{1, 3, true, 255},   {1, 5, true, 4},    {1, 1, false, 255},
               {1, 14, false, 255}, {5, 1, true, 44}, // seconds are kept as a byte
               {3, 1, false, 255},  {14, 1, false, 255}};
    for (const auto &M : Mix) {
        const int From = C.IndexOfId(M.From), To = C.IndexOfId(M.To);
        EXPECT_EQ(C.MixAllowed(From, To), M.Allowed) << M.From << "->" << M.To;
        EXPECT_EQ(C.MixSeconds(From, To), M.Seconds) << M.From << "->" << M.To;
    }
    // The "not found" index can be passed straight in: it is never a permitted source here, and as
    // a target it yields the no-time value.
    EXPECT_FALSE(C.MixAllowed(255, 0));
    EXPECT_EQ(C.MixSeconds(0, 255), 255);

    const TCategoryAttribution *Ads = C.Attribution(3);
    ASSERT_NE(Ads, nullptr);
    EXPECT_EQ(Ads->descr, u"Reklamy"_s); // the first of equal ids wins
    EXPECT_EQ(Ads->defItem, 3);
    EXPECT_EQ(Ads->Items, (QList<int>{3, 14}));
    ASSERT_NE(C.Attribution(1), nullptr);
    EXPECT_EQ(C.Attribution(1)->Items, (QList<int>{1, 5}));
    EXPECT_EQ(C.Attribution(10), nullptr); // no items
    EXPECT_TRUE(C.Modified());             // gained the service category
}

TEST_F(Options, ShutdownWritesTheCategoryFileOnlyWhenModified)
{
    InstallRules();
    InitArOptions();
    // Loading the fixture already set Modified, so this shutdown writes without any setter having
    // been called.
    DoneArOptions();
    const QByteArray Saved = Fixture(u"Options_dnkat_saved.xml"_s);
    EXPECT_EQ(ReadFileBytes(HomeFile(u"dnkat.xml"_s)), Saved);
    // charakterystyki.xml is never written at shutdown
    EXPECT_EQ(ReadFileBytes(HomeFile(u"charakterystyki.xml"_s)), Fixture(u"Options_charakterystyki.xml"_s));

    // The second load reads the file just written. The count stays at 5 and nothing is modified,
    // which shows that the added category is not added again.
    InitArOptions();
    EXPECT_FALSE(ArOptions->Categories().Modified());
    EXPECT_EQ(ArOptions->Categories().Count(), 5);
    ArOptions->SetMixCSong(true); // reaches the file only with another change
    EXPECT_FALSE(ArOptions->Categories().Modified());
    ArOptions->SetCanCut(true);
    EXPECT_FALSE(ArOptions->Categories().Modified());
    // The saved file has cutHPrior="1", so this is a real change and it sets the flag. The earlier
    // mixCSong change is then written along with it.
    ArOptions->SetCutHPrior(false);
    EXPECT_TRUE(ArOptions->Categories().Modified());
    DoneArOptions();
    QByteArray Expected = Saved;
    // Just two attributes may differ from the first save. If the header had another attribute
    // order, the replace would change nothing and the comparison would fail.
    Expected.replace("<dnCat mixCSong=\"0\" cutHPrior=\"1\"", "<dnCat mixCSong=\"1\" cutHPrior=\"0\"");
    EXPECT_EQ(ReadFileBytes(HomeFile(u"dnkat.xml"_s)), Expected);
}

TEST_F(Options, MissingFilesAlertAndLeaveEmptyLists)
{
    InitArOptions();
    // The whole list is compared, so the order counts too: characteristics are loaded before
    // categories.
    EXPECT_EQ(Alerts(),
              (QStringList{u"Brak pliku \"%1\"."_s.arg(HomeFile(u"charakterystyki.xml"_s)),
                           u"Brak pliku \"%1\"."_s.arg(HomeFile(u"dnkat.xml"_s))}));
    EXPECT_EQ(OptionsOf(TCharKind::Type)->Count(), 0);
    EXPECT_EQ(ArOptions->Categories().Count(), 0);
    // With no file to read, the built-in defaults apply: 210 seconds is a play time of 3:30.
    EXPECT_EQ(ArOptions->DefaultPlayTimeSeconds(), 210);
    EXPECT_TRUE(ArOptions->GetCanCut());
    EXPECT_TRUE(ArOptions->GetCutHPrior());
    EXPECT_FALSE(ArOptions->GetMixCSong());
    DoneArOptions();
    // Nothing was modified, so shutdown must not create a category file out of empty lists.
    EXPECT_FALSE(QFile::exists(HomeFile(u"dnkat.xml"_s)));
}

TEST_F(Options, FileWithoutCategoriesGainsNoServiceCategory)
{
    // The root element has flags but no categories element. The flags are still read, yet no
    // category is added and the data stays unmodified.
    WriteFileBytes(HomeFile(u"dnkat.xml"_s), "<dnCat mixCSong=\"1\" canCut=\"x\"/>");
    InitArOptions();
    EXPECT_EQ(ArOptions->Categories().Count(), 0);
    EXPECT_TRUE(ArOptions->GetMixCSong());
    EXPECT_TRUE(ArOptions->GetCanCut()); // unreadable flag keeps the current value
    EXPECT_FALSE(ArOptions->Categories().Modified());
}

TEST_F(Options, UnknownColourStopsTheLoadKeepingWhatWasRead)
{
    // Item B has an unknown colour name. A was complete before it and stays, while B itself and
    // the valid C after it are not loaded, giving a count of 1.
    WriteFileBytes(HomeFile(u"dnkat.xml"_s),
                   "<dnCat>\r\n<categories>\r\n<Item name=\"A\" id=\"2\" color=\"clAqua\" mix=\"14(3)\"/>\r\n"
                   "<Item name=\"B\" id=\"4\" color=\"fioletowy\"/>\r\n<Item name=\"C\" id=\"6\"/>\r\n"
                   "</categories>\r\n</dnCat>\r\n");
    InitArOptions();
    const TArSongCategories &C = ArOptions->Categories();
    ASSERT_EQ(C.Count(), 1);
    EXPECT_EQ(C.ColorOf(2), TColor(0xFFFF00));
    // The mix text of A names id 14, which is not among the loaded categories, so it permits
    // nothing and 0 to 0 stays forbidden.
    EXPECT_FALSE(C.MixAllowed(0, 0));
    bool Found = false;
    for (const QString &Line : LoggedLines())
        Found |= Line.contains(u" Opcje : Błąd podczas ładowania pliku \"%1\". ("_s.arg(HomeFile(u"dnkat.xml"_s)));
    EXPECT_TRUE(Found);
}

TEST_F(Options, MixTextParsing)
{
    // A list built by hand gives ids 1, 3 and 5 the indexes 0, 1 and 2, which are the positions in
    // each Seconds list below.
    TArSongCategories C;
    for (int Id : {1, 3, 5}) {
        TArSongCat Cat;
        Cat.name = u"c%1"_s.arg(Id);
        Cat.id = Id;
        C.AddCategory(Cat);
    }
    const struct
    {
        const char16_t *Text;
        QList<int> Seconds; // per target index, -1 when not allowed
    } Cases[] = {
        {u"3,5(4)", {-1, 255, 4}},
        {u" 1 ( 7 ) , x, 9(2), 5(abc", {7, -1, 255}},
        {u"5(-1),5(2)", {-1, -1, 2}},
        {u"", {-1, -1, -1}},
    };
    for (const auto &Case : Cases) {
        // This primes target 0 with 9 seconds, so a row that was not cleared would show up in the
        // cases that expect -1 there.
        C.ParseMixText(0, u"1(9)"_s); // the row is reset before each parse
        C.ParseMixText(0, QString::fromUtf16(Case.Text));
        for (int To = 0; To < 3; ++To) {
            const int Expected = Case.Seconds[To];
            EXPECT_EQ(C.MixAllowed(0, To), Expected >= 0) << QString::fromUtf16(Case.Text).toStdString() << To;
            EXPECT_EQ(C.MixSeconds(0, To), Expected >= 0 ? Expected : 255);
        }
    }
}

// Written can differ from Text: a number that matches a named colour is written as the name, and
// other values as "$" with eight hex digits. -16777201 read as a 32-bit pattern is 0xFF00000F, the
// value of clBtnFace, so it comes back under that name.
TEST(OptionsColors, NamedAndNumericColoursConvertBothWays)
{
    const struct
    {
        QString Text;
        TColor Value;
        QString Written;
    } Cases[] = {
        {u"clGreen"_s, 0x008000, u"clGreen"_s},
        {u"CLNONE"_s, clNone, u"clNone"_s},
        {u"clBtnFace"_s, TColor(0xFF00000F), u"clBtnFace"_s},
        {u"$00123456"_s, 0x123456, u"$00123456"_s},
        {u"$000000FF"_s, 0xFF, u"clRed"_s},
        {u"16777215"_s, 0xFFFFFF, u"clWhite"_s},
        {u"-16777201"_s, TColor(0xFF00000F), u"clBtnFace"_s},
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(TextToColor(C.Text), C.Value) << C.Text.toStdString();
        EXPECT_EQ(ColorToText(C.Value), C.Written);
    }
    TColor Out = 0;
    // Refused are a name without its "cl" prefix, a "$" without digits, a hex number needing 33
    // bits, and empty text.
    for (const QString &Bad : {u"green"_s, u"$"_s, u"$1FFFFFFFF"_s, QString()})
        EXPECT_FALSE(TryTextToColor(Bad, Out)) << Bad.toStdString();
}

TEST_F(Options, AdditionalFieldsAreSortedUniqueAndSavedWhenModified)
{
    Install(u"Options_dodatkowePola.xml"_s, u"dodatkowePola.xml"_s);
    InitArAdditionalFields();
    ASSERT_EQ(ArAdditionalFields->Count(), 2);
    EXPECT_EQ(ArAdditionalFields->NameAt(0), u"album & co"_s);
    EXPECT_TRUE(ArAdditionalFields->Contains(u"zespół"_s));
    EXPECT_FALSE(ArAdditionalFields->Modified());
    // The name is already present in another case, so the add changes nothing and must not trigger
    // a save.
    ArAdditionalFields->Add(u"ALBUM & CO"_s);
    EXPECT_FALSE(ArAdditionalFields->Modified());
    ArAdditionalFields->Add(u"Bpm"_s);
    EXPECT_TRUE(ArAdditionalFields->Modified());
    DoneArAdditionalFields();
    EXPECT_EQ(ReadFileBytes(HomeFile(u"dodatkowePola.xml"_s)), Fixture(u"Options_dodatkowePola_saved.xml"_s));
}

// Unlike a missing category file, a missing file of additional fields leaves no trace in the log.
TEST_F(Options, MissingAdditionalFieldsAreSilentAndNotWritten)
{
    InitArAdditionalFields();
    EXPECT_EQ(ArAdditionalFields->Count(), 0);
    DoneArAdditionalFields();
    EXPECT_TRUE(LoggedLines().isEmpty());
    EXPECT_FALSE(QFile::exists(HomeFile(u"dodatkowePola.xml"_s)));
}

TEST_F(Options, AliasesLoadSortedAndAreWrittenBackOnDestruction)
{
    // The input is unsorted, has a blank line and lacks a final line break. The rewritten file is
    // sorted, drops the blank line and ends each entry with CRLF.
    WriteFileBytes(HomeFile(u"type.als"_s), "rock=Rock\r\nAkustyk=Ballada\r\n\r\npop=Pop");
    {
        TCharAliases Aliases;
        EXPECT_EQ(Aliases.Aliases(TCharKind::Type), (QStringList{u"Akustyk=Ballada"_s, u"pop=Pop"_s, u"rock=Rock"_s}));
        EXPECT_EQ(Aliases.AliasOf(TCharKind::Type, u"POP"_s), u"Pop"_s);
        EXPECT_EQ(Aliases.AliasOf(TCharKind::Type, u"jazz"_s), QString());
        // No language.als exists beforehand; adding an alias is enough to have the file created on
        // destruction.
        Aliases.AddAlias(TCharKind::Language, u"angielski"_s, u"Angielski"_s);
        EXPECT_EQ(Aliases.AliasOf(TCharKind::Language, u"Angielski"_s), u"Angielski"_s);
    }
    EXPECT_EQ(ReadFileBytes(HomeFile(u"type.als"_s)), QByteArray("Akustyk=Ballada\r\npop=Pop\r\nrock=Rock\r\n"));
    EXPECT_EQ(ReadFileBytes(HomeFile(u"language.als"_s)), QByteArray("angielski=Angielski\r\n"));
    EXPECT_FALSE(QFile::exists(HomeFile(u"vocal.als"_s))); // never loaded, never written
}

} // namespace
