/*
 * Exports a day of three rows as a text listing and as a Simian listing and compares both with
 * stored files byte for byte. The category column is also tested alone, and a target that cannot
 * be written must make both exports return false and leave a log entry.
 */
#include "ExportsTestEnv.h"

#include "exports/uTextExport.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {

class TextExportTest : public TExportsTestEnv
{
protected:
    // A song with a short category name, one with a long one and a file name with two dots,
    // and a blank without a category.
    void BuildDay()
    {
        // The starts follow on from each other: 07:03:15.500 + 185.5 s = 07:06:21, and 200 s later
        // it is 07:09:41. The half second puts a start with milliseconds into the listings.
        TResultSongData &First = AddSong(Ms("07:03:15.500"), 185500, u"Wyznanie"_s);
        First.Category = u"4"_s;
        First.ArtName = u"Kasia Kowalska"_s;
        First.FileName = u"song.mp3"_s;
        TResultSongData &Second = AddSong(Ms("07:06:21"), 200000, u"Gdzie jesteś"_s);
        Second.Category = u"5"_s;
        Second.ArtName = u"Łzy"_s;
        Second.Path = u"D:/Muzyka/"_s;
        Second.FileName = u"gdzie.jestes.mp3"_s;
        AddBlank(Ms("07:09:41"), 60000, u"Reklama o"_s, QString(), u"Blok reklamowy"_s);
    }

    static TDateTime Day() { return EncodeDate(QDate(2024, 1, 5)); }
};

TEST_F(TextExportTest, TextListingMatchesByteForByte)
{
    BuildDay();
    ASSERT_TRUE(ExportText(HomeFile(u"day.txt"_s), Day(), RowList()));
    EXPECT_EQ(ReadFileBytes(HomeFile(u"day.txt"_s)), ReadFileBytes(TestDataPath(u"exports/day.txt"_s)));
}

TEST_F(TextExportTest, SimianListingMatchesByteForByte)
{
    BuildDay();
    ASSERT_TRUE(ExportSimian(HomeFile(u"simian.txt"_s), RowList()));
    EXPECT_EQ(ReadFileBytes(HomeFile(u"simian.txt"_s)), ReadFileBytes(TestDataPath(u"exports/simian.txt"_s)));
}

TEST_F(TextExportTest, CategoryIsCutOrFilledToSevenCharacters)
{
    const std::pair<QString, QString> Cases[] = {
        {u"4"_s, u"Pop    "_s},    // 3 characters and 4 blanks
        {u"5"_s, u"Muzyka "_s},    // "Muzyka taneczna" cut
        {QString(), u"       "_s}, // no category id
        {u"77"_s, u"       "_s},   // no such category
    };
    for (const auto &[Category, Padded] : Cases) {
        TResultSongData Row;
        Row.Category = Category;
        EXPECT_EQ(PaddedCategoryName(Row), Padded) << Category.toStdString();
    }
}

TEST_F(TextExportTest, WriteErrorIsLoggedAndReported)
{
    BuildDay();
    const QString Target = HomeFile(u"folder"_s);
    QDir().mkpath(Target);
    EXPECT_FALSE(ExportText(Target, Day(), RowList()));
    EXPECT_FALSE(ExportSimian(Target, RowList()));
    // Log lines may still be waiting in memory, so they are flushed before the file is read.
    FlushLog();
    const QString Log = FromCp1250(ReadFileBytes(HomeFile(u"rotaplanner.log"_s)));
    // One entry from each of the two exports; both use the same message, which speaks of a mix
    // file.
    EXPECT_EQ(Log.count(u"Wynik"_s), 2);
    EXPECT_EQ(Log.count(u"Błąd przy zapisie pliku mix. ("_s), 2);
}

} // namespace
