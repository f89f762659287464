/*
 * Checks the naming of day files in both directions, and how they are found, listed and deleted.
 * Current, History and Plan files each have their own folder and extension below Plan. The tests
 * create small files at paths spelled out by hand in the temporary home, then compare them with
 * what the functions return or leave behind, so the layout on disk is pinned down too.
 */
#include "TestEnv.h"
#include "core/uArUtils.h"

#include <QDir>
#include <QFile>

namespace {

class DayFilesTest : public TTestEnv
{
protected:
    // Gives midnight of the day; tests add a fraction to get a time within it.
    static TDateTime Day(int Y, int M, int D) { return EncodeDate(QDate(Y, M, D)); }
    void Touch(const QString &Relative) { WriteFileBytes(HomeFile(Relative), "x"); }
    bool Exists(const QString &Relative) const { return QFile::exists(HomeFile(Relative)); }
};

} // namespace

TEST_F(DayFilesTest, DateToFileNameIsEightDigits)
{
    EXPECT_EQ(DateToFileName(QStringLiteral("plh"), Day(2020, 12, 21)), u"20201221.plh");
    EXPECT_EQ(DateToFileName(QString(), Day(2020, 1, 5)), u"20200105");
    // A fraction of 0.75 is 18:00; it must neither appear in the name nor round the date up.
    EXPECT_EQ(DateToFileName(QStringLiteral("dat"), Day(2020, 1, 5) + 0.75), u"20200105.dat");
    // The year is padded to four digits, which keeps the date part eight characters long.
    EXPECT_EQ(DateToFileName(QStringLiteral("plp"), Day(999, 3, 4)), u"09990304.plp");
}

TEST_F(DayFilesTest, FileNameToDateGivesZeroForAnythingButAValidDate)
{
    struct TCase
    {
        const char16_t *Name;
        TDateTime Expected;
    };
    // The date is read from the first eight characters, so a missing or double extension does no
    // harm, and 0 stands for no date. 29 February passes for 2024 but not for 2023, which is no
    // leap year. The name with a minus sign makes sure that a signed number is not taken for a
    // year.
    const TCase Cases[] = {
        {u"20201221.plh", Day(2020, 12, 21)},
        {u"20201221", Day(2020, 12, 21)},
        {u"20240229.plp.bak", Day(2024, 2, 29)},
        {u"20201200.plp", 0}, // day "00"
        {u"20200012.plp", 0}, // month "00"
        {u"2O201201.plp", 0}, // year not a number
        {u"20230229.plp", 0}, // no such day
        {u"20201301.plp", 0},
        {u"2020.plp", 0},
        {u"", 0},
        {u"-0201201.plp", 0},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(FileNameToDate(QString::fromUtf16(C.Name)), C.Expected) << QString::fromUtf16(C.Name).toStdString();
}

TEST_F(DayFilesTest, DayFileNamePerKindCreatesTheFolder)
{
    const TDateTime D = Day(2020, 12, 1);
    EXPECT_EQ(DayFileName(TDayFileKind::Current, D), Home() + QStringLiteral("/Plan/Biezacy/20201201.plp"));
    EXPECT_EQ(DayFileName(TDayFileKind::History, D), Home() + QStringLiteral("/Plan/Historia/20201201.plh"));
    EXPECT_EQ(DayFileName(TDayFileKind::Plan, D), Home() + QStringLiteral("/Plan/Plan/20201201.plz"));
    // Asking for a name is enough to create the folder; no file has been written yet.
    EXPECT_TRUE(QDir(HomeFile(QStringLiteral("Plan/Biezacy"))).exists());
    for (int Number : {0, 4}) { // no kind has these numbers
        EXPECT_TRUE(DayFileName(TDayFileKind(Number), D).isEmpty());
        EXPECT_TRUE(ExistingDayFileName(TDayFileKind(Number), D).isEmpty());
    }
    // Plan is still the only entry in the home folder, so the unknown kinds created nothing there.
    EXPECT_EQ(QDir(Home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Plan")});
}

TEST_F(DayFilesTest, ExistingDayFileNameOnlyForFilesThatExist)
{
    const TDateTime D = Day(2021, 3, 7);
    EXPECT_TRUE(ExistingDayFileName(TDayFileKind::History, D).isEmpty());
    Touch(QStringLiteral("Plan/Historia/20210307.plh"));
    EXPECT_EQ(ExistingDayFileName(TDayFileKind::History, D), HomeFile(QStringLiteral("Plan/Historia/20210307.plh")));
    EXPECT_TRUE(ExistingDayFileName(TDayFileKind::Current, D).isEmpty());
}

TEST_F(DayFilesTest, ListDayFilesGivesFileNamesOnly)
{
    Touch(QStringLiteral("Plan/Biezacy/20210101.plp"));
    Touch(QStringLiteral("Plan/Biezacy/20210102.plp"));
    // A file in a subfolder must not be listed.
    Touch(QStringLiteral("Plan/Biezacy/sub/20210103.plp"));
    Touch(QStringLiteral("Plan/Historia/20210101.plh"));
    // The stale entry shows that the list is replaced and not appended to.
    QStringList List{QStringLiteral("stale")};
    ListDayFiles(List, TDayFileKind::Current);
    // The order of the listing is not relied upon, so it is sorted before the comparison.
    List.sort();
    EXPECT_EQ(List, (QStringList{QStringLiteral("20210101.plp"), QStringLiteral("20210102.plp")}));
    ListDayFiles(List, TDayFileKind::Plan);
    EXPECT_TRUE(List.isEmpty());
    List = QStringList{QStringLiteral("stale")};
    // An unknown kind must clear the list as well, or the caller would go on with old names.
    ListDayFiles(List, TDayFileKind(7));
    EXPECT_TRUE(List.isEmpty());
}

TEST_F(DayFilesTest, DeleteWorkDayFilesKeepsHistoryAndOtherDays)
{
    const TDateTime D = Day(2021, 1, 1);
    // For 1 January 2021 the current and plan files of that day go, but the List file that goes is
    // the one of the day before, 20201231.dat; the one dated 20210101 stays.
    const QStringList Removed{QStringLiteral("Plan/Biezacy/20210101.plp"), QStringLiteral("Plan/Plan/20210101.plz"),
                              QStringLiteral("List/20201231.dat")};
    const QStringList Kept{QStringLiteral("Plan/Historia/20210101.plh"), QStringLiteral("Plan/Biezacy/20201231.plp"),
                           QStringLiteral("Plan/Plan/20210102.plz"), QStringLiteral("List/20210101.dat")};
    for (const QString &F : Removed + Kept)
        Touch(F);
    // Noon of the same day: the time of day must not shift which files are deleted.
    DeleteWorkDayFiles(D + 0.5);
    for (const QString &F : Removed)
        EXPECT_FALSE(Exists(F)) << F.toStdString();
    for (const QString &F : Kept)
        EXPECT_TRUE(Exists(F)) << F.toStdString();
    DeleteWorkDayFiles(D); // nothing left to delete is no error
    // History goes only when its kind is named explicitly; the first entry of Kept is that file.
    DeleteDayFile(TDayFileKind::History, D);
    EXPECT_FALSE(Exists(Kept.first()));
}
