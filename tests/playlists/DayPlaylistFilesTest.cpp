/*
 * Checks how a day's playlist is saved, read back and shown as history, largely by comparing
 * results with the data files under playlists. FixtureRows builds the rows behind those files and
 * View lends them to the writers; in the other direction Read collects what ReadDayPlaylist hands
 * over. A full read merges file attributes with the fake Library, so tests add their songs before
 * reading. Dialogs supplies scripted answers and records questions and messages. FixtureRows,
 * current.plp and history.plh must change together, because the write tests compare bytes.
 */
#include "PlaylistsTestEnv.h"

#include "core/uAppConfig.h"
#include "core/uArError.h"
#include "core/uFileUtils.h"
#include "playlists/uDayHistoryView.h"
#include "playlists/uDayPlaylistFiles.h"
#include "rules/HTMLParser.h"

#include <QDate>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// A function, not a constant: the date epoch is a static of another unit.
TDateTime TestDay()
{
    return EncodeDate(QDate(2020, 12, 21));
}

// The rows behind tests/data/playlists/current.plp and history.plh.
std::vector<std::unique_ptr<TResultSongData>> FixtureRows()
{
    // Three kinds of row, back to back: a song of 180000 ms, a blank starting at 180000 and
    // lasting 60000, and an empty row starting at 240000. Changing a length also moves the later
    // Hour values.
    std::vector<std::unique_ptr<TResultSongData>> Rows;
    auto Song = std::make_unique<TResultSongData>();
    Song->Song_Id = 5;
    Song->SetPlayFileText(u"D:/Muzyka/Rock/Zima.mp3"_s);
    Song->OwnHour = true;
    Song->SetPlayTime(180000);
    Song->DbTime = 185000;
    Song->CategoryName = u"Przeboje"_s;
    Song->ArtName = u"Łzy & Co"_s;
    Song->Title = u"<Śnieg> \"zimą\""_s;
    Song->MixedOverlap = 2000;
    Song->CatId = 10;
    Rows.push_back(std::move(Song));

    auto Blank = std::make_unique<TResultSongData>();
    Blank->Blank = true;
    Blank->Hour = 180000;
    Blank->SetPlayTime(60000);
    Blank->DbTime = 60000;
    Blank->CategoryName = u"Reklama"_s;
    Blank->Title = u"Blok reklamowy"_s;
    Blank->Category = u"3"_s;
    Blank->CatId = 20;
    Rows.push_back(std::move(Blank));

    auto Empty = std::make_unique<TResultSongData>();
    Empty->Blank = true;
    Empty->Empty = true;
    Empty->Hour = 240000;
    Empty->SetPlayTime(210000);
    Empty->DbTime = 210000;
    Empty->CategoryName = u"Przeboje"_s;
    Empty->CatId = 10;
    Rows.push_back(std::move(Empty));
    return Rows;
}

// The pointers are borrowed: Rows must outlive the returned list, which is why tests keep
// FixtureRows() in a local first.
QList<const TResultSongData *> View(const std::vector<std::unique_ptr<TResultSongData>> &Rows)
{
    QList<const TResultSongData *> List;
    for (const auto &Row : Rows)
        List.append(Row.get());
    return List;
}

} // namespace

class DayPlaylistFiles : public TPlaylistsTestEnv
{
protected:
    std::vector<std::unique_ptr<TResultSongData>> Read(const QString &FileName, bool Light,
                                                       IPlaylistDialogs *Ask = nullptr, bool *Result = nullptr)
    {
        std::vector<std::unique_ptr<TResultSongData>> Rows;
        // Rows arrive one at a time with ownership, so they are moved into the vector and stay in
        // the order of delivery. With a null Ask nobody can be asked about deleted songs.
        const bool Ok = ReadDayPlaylist(
            FileName, Ask, Light, [&Rows](std::unique_ptr<TResultSongData> Row) { Rows.push_back(std::move(Row)); },
            Library.get());
        // Reached only when the read returns; if it throws, the caller's flag keeps its earlier
        // value.
        if (Result)
            *Result = Ok;
        return Rows;
    }

    QString WriteCurrent(const QString &Name, const QStringList &Items)
    {
        const QString Path = HomeFile(Name);
        WriteFileBytes(Path,
                       XmlLinesToBytes(QStringList{u"<CurrentRoot>"_s} + Items + QStringList{u"</CurrentRoot>"_s}));
        return Path;
    }
};

TEST_F(DayPlaylistFiles, CurrentFileIsWrittenExactly)
{
    const auto Rows = FixtureRows();
    EXPECT_EQ(XmlLinesToBytes(CurrentFileLines(View(Rows))), ReadFileBytes(TestDataPath(u"playlists/current.plp"_s)));
}

TEST_F(DayPlaylistFiles, HistoryFileIsWrittenExactlyWithClockItemForMissingArtist)
{
    const auto Rows = FixtureRows();
    ASSERT_TRUE(SaveHistoryFile(View(Rows), false, TestDay(), Dialogs.get()));
    EXPECT_EQ(ReadFileBytes(DayFileName(TDayFileKind::History, TestDay())),
              ReadFileBytes(TestDataPath(u"playlists/history.plh"_s)));
}

TEST_F(DayPlaylistFiles, ExistingHistoryIsKeptWithoutOverwrite)
{
    const QString FileName = DayFileName(TDayFileKind::History, TestDay());
    // Not playlist text at all, so the refusal below rests on the file being there, not on what it
    // holds.
    WriteFileBytes(FileName, "accepted before");
    const auto Rows = FixtureRows();

    EXPECT_FALSE(SaveHistoryFile(View(Rows), false, TestDay(), Dialogs.get()));
    EXPECT_EQ(ReadFileBytes(FileName), QByteArray("accepted before"));
    EXPECT_EQ(Dialogs->Messages, QStringList{u"Play lista na dzień 21.12.2020 już istnieje."_s});

    EXPECT_TRUE(SaveHistoryFile(View(Rows), true, TestDay(), Dialogs.get()));
    EXPECT_EQ(ReadFileBytes(FileName), ReadFileBytes(TestDataPath(u"playlists/history.plh"_s)));
}

TEST_F(DayPlaylistFiles, FullReadTakesSongsFromLibraryAndTheRestFromFile)
{
    // These names differ from those in the file, which shows whose text ends up in the row. Artist
    // id 7 can come from here alone, as FixtureRows sets none.
    Library->AddSong(5, 7, u"Biblioteka"_s, u"Z biblioteki"_s, 185000);
    bool Ok = false;
    const auto Rows = Read(TestDataPath(u"playlists/current.plp"_s), false, nullptr, &Ok);
    ASSERT_TRUE(Ok);
    ASSERT_EQ(Rows.size(), 3u);

    const TResultSongData &Song = *Rows[0];
    EXPECT_EQ(Song.Song_Id, 5);
    EXPECT_EQ(Song.Art_Id, 7);
    EXPECT_EQ(Song.ArtName, u"Biblioteka"_s);
    EXPECT_EQ(Song.Title, u"Z biblioteki"_s);
    EXPECT_TRUE(Song.OwnHour);
    EXPECT_FALSE(Song.Blank);
    EXPECT_EQ(Song.PlayTime, 180000);
    EXPECT_EQ(Song.Duration, 180000);
    EXPECT_EQ(Song.DbTime, 185000);
    EXPECT_EQ(Song.MixedOverlap, 2000);
    EXPECT_EQ(Song.CatId, 10);
    EXPECT_TRUE(Song.HasPlayFile);
    // The stored text is split after the last separator, so Path keeps its slash and joins with
    // FileName without adding one.
    EXPECT_EQ(Song.Path, u"D:/Muzyka/Rock/"_s);
    EXPECT_EQ(Song.FileName, u"Zima.mp3"_s);

    const TResultSongData &Blank = *Rows[1];
    EXPECT_TRUE(Blank.Blank);
    EXPECT_EQ(Blank.Category, u"3"_s);
    EXPECT_EQ(Blank.Title, u"Blok reklamowy"_s);
    EXPECT_EQ(Blank.Hour, 180000);
    EXPECT_FALSE(Blank.HasPlayFile);

    EXPECT_TRUE(Rows[2]->Empty);
    EXPECT_EQ(Rows[2]->CategoryName, u"Przeboje"_s);
}

TEST_F(DayPlaylistFiles, FullReadDefaults)
{
    Library->AddSong(5, 7, u"A"_s, u"T"_s, 180000);
    // The lengths 180000, 100000 and 90000 all differ, so DbTime shows its source: 90000 is the
    // file's dbtime, 180000 the library's length, and the time of 100000 is not used for a song
    // the library knows.
    const QString Path =
        WriteCurrent(u"cases.plp"_s,
                     {
                         u"  <Item songId=\"-1\" hour=\"1000\" title=\"bez flagi\"/>"_s,
                         u"  <Item songId=\"5\" hour=\"2000\" time=\"100000\"/>"_s,
                         u"  <Item songId=\"5\" time=\"100000\" dbtime=\"-1\"/>"_s,
                         u"  <Item songId=\"5\" dbtime=\"90000\" playFile=\"D:\\Muzyka\\Utw&#243;r.\"/>"_s,
                         u"  <Item songId=\"x\"/>"_s,
                     });
    const auto Rows = Read(Path, false);
    ASSERT_EQ(Rows.size(), 5u);

    EXPECT_TRUE(Rows[0]->Blank) << "song id -1 without a blank flag";
    // A missing overlap or category gives -1, while a missing hour or time gives 0, as checked on
    // later rows.
    EXPECT_EQ(Rows[0]->MixedOverlap, -1);
    EXPECT_EQ(Rows[0]->CatId, -1);
    EXPECT_FALSE(Rows[1]->Blank) << "a song without a blank flag";
    EXPECT_EQ(Rows[1]->DbTime, 180000) << "missing dbtime is the library's length";
    EXPECT_EQ(Rows[2]->DbTime, 180000) << "dbtime -1 is the library's length";
    EXPECT_EQ(Rows[2]->Hour, 0);
    EXPECT_EQ(Rows[3]->DbTime, 90000);
    EXPECT_EQ(Rows[3]->PlayTime, 0);
    EXPECT_EQ(Rows[3]->Path, u"D:\\Muzyka\\"_s);
    EXPECT_EQ(Rows[3]->FileName, u"Utwór"_s) << "a trailing dot is dropped";
    // Text that is no number ends as -1, and the row is then treated like the first one: blank,
    // and kept rather than dropped as a deleted song.
    EXPECT_EQ(Rows[4]->Song_Id, -1) << "an unreadable song id";
    EXPECT_TRUE(Rows[4]->Blank);
}

TEST_F(DayPlaylistFiles, DeletedSongIsDroppedOrKeptAsTheUserSays)
{
    const QString Path =
        WriteCurrent(u"deleted.plp"_s,
                     {
                         u"  <Item songId=\"99\" hour=\"0\" time=\"1000\" artist=\"Zespół\" title=\"Stary\"/>"_s,
                         u"  <Item songId=\"-1\" hour=\"1000\" title=\"zostaje\"/>"_s,
                     });
    EXPECT_EQ(Read(Path, false).size(), 1u) << "without questions the row goes";

    Dialogs->Answers = {true};
    EXPECT_EQ(Read(Path, false, Dialogs.get()).size(), 1u);
    // One question across both reads: the read without dialogs asks nothing, and the row with
    // songId -1 raises none.
    EXPECT_EQ(Dialogs->Questions,
              QStringList{u"Utwór Zespół - Stary został skasowany z bazy danych. Czy usunąć go z play listy?"_s});

    Dialogs->Answers = {false};
    const auto Kept = Read(Path, false, Dialogs.get());
    ASSERT_EQ(Kept.size(), 2u);
    // The kept row gives up its id 99 and lives on the file's texts. With neither a dbtime nor a
    // library length, DbTime falls back to the file's time of 1000.
    EXPECT_EQ(Kept[0]->Song_Id, -1);
    EXPECT_EQ(Kept[0]->ArtName, u"Zespół"_s);
    EXPECT_EQ(Kept[0]->DbTime, 1000);
}

TEST_F(DayPlaylistFiles, LightReadTakesSongStartAndArtistOnly)
{
    Library->AddSong(5, 7, u"A"_s, u"T"_s, 185000);
    const auto Rows = Read(TestDataPath(u"playlists/current.plp"_s), true);
    ASSERT_EQ(Rows.size(), 3u);
    // The light read still looks the song up: artist 7 is known to the library and not to the rows
    // behind the file.
    EXPECT_EQ(Rows[0]->Art_Id, 7);
    EXPECT_TRUE(Rows[0]->Title.isEmpty());
    // A length that was not read is -1, which keeps it apart from the 0 a full read gives for a
    // missing time.
    EXPECT_EQ(Rows[0]->PlayTime, -1);
    EXPECT_EQ(Rows[1]->Song_Id, -1);
    EXPECT_EQ(Rows[1]->Art_Id, -1);
    EXPECT_EQ(Rows[2]->Hour, 240000);
}

TEST_F(DayPlaylistFiles, NothingIsReadWithoutFileRootOrReceiver)
{
    bool Ok = true;
    EXPECT_TRUE(Read(HomeFile(u"missing.plp"_s), false, nullptr, &Ok).empty());
    EXPECT_FALSE(Ok);

    // A file with another root (a history file in the wrong place) is no playlist: an error,
    // not an empty day.
    const QString WrongRoot = HomeFile(u"wrong.plp"_s);
    WriteFileBytes(WrongRoot, "<PalyList>\r\n  <Item songId=\"-1\"/>\r\n</PalyList>\r\n");
    EXPECT_THROW(Read(WrongRoot, false, nullptr, &Ok), EArError);

    // A valid file but an empty callback: the read reports failure instead of calling it.
    EXPECT_FALSE(ReadDayPlaylist(TestDataPath(u"playlists/current.plp"_s), nullptr, false, {}, Library.get()));
}

TEST_F(DayPlaylistFiles, SpecialCharactersSurviveSaveAndRead)
{
    auto Row = std::make_unique<TResultSongData>();
    // Blank keeps the library out of it: a library song would take its names from there and hide
    // what the file lost.
    Row->Blank = true;
    Row->ArtName = u"AC/DC & \"Przyjaciele\""_s;
    Row->Title = u"<1> 'cytat' & \"więcej\""_s;
    Row->CategoryName = u"R&B <nocą>"_s;
    Row->SetPlayFileText(u"C:/a&b/<x>.mp3"_s);
    const QString Path = HomeFile(u"roundtrip.plp"_s);
    ASSERT_TRUE(WriteFileAtomically(Path, XmlLinesToBytes(CurrentFileLines({Row.get()}))));

    const auto Rows = Read(Path, false);
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0]->ArtName, Row->ArtName);
    EXPECT_EQ(Rows[0]->Title, Row->Title);
    EXPECT_EQ(Rows[0]->CategoryName, Row->CategoryName);
    EXPECT_EQ(Rows[0]->PlayFileText(), Row->PlayFileText());
}

TEST_F(DayPlaylistFiles, ReadCurrentDayUsesTheDaysCurrentFile)
{
    std::vector<std::unique_ptr<TResultSongData>> Rows;
    // Both calls share this collector, so the final count of 3 also proves that the failed call
    // delivered nothing.
    const auto Collect = [&Rows](std::unique_ptr<TResultSongData> Row) { Rows.push_back(std::move(Row)); };
    EXPECT_FALSE(ReadCurrentDay(nullptr, true, Collect, TestDay(), Library.get()));

    WriteFileBytes(DayFileName(TDayFileKind::Current, TestDay()),
                   ReadFileBytes(TestDataPath(u"playlists/current.plp"_s)));
    EXPECT_TRUE(ReadCurrentDay(nullptr, true, Collect, TestDay(), Library.get()));
    EXPECT_EQ(Rows.size(), 3u);
}

TEST_F(DayPlaylistFiles, HistoryViewListsTheAcceptedDay)
{
    TDayHistoryView View;
    ASSERT_TRUE(View.LoadHistoryView(TestDataPath(u"playlists/history.plh"_s)));
    ASSERT_EQ(View.Lines().size(), 3);
    const TDayHistoryView::TLine &First = View.Lines().at(0);
    EXPECT_EQ(First.Hour, u"00:00:00.000"_s);
    EXPECT_EQ(First.Artist, u"Łzy & Co"_s);
    EXPECT_EQ(First.Title, u"<Śnieg> \"zimą\""_s);
    // Milliseconds are shown as a clock time: the song's 180000 becomes three minutes.
    EXPECT_EQ(First.Time, u"00:03:00.000"_s);
    EXPECT_FALSE(First.Blank);
    EXPECT_TRUE(View.Lines().at(1).Blank);
    // The third row has neither artist nor title, so its category name stands in the artist
    // column.
    EXPECT_EQ(View.Lines().at(2).Artist, u"Przeboje"_s);
}

TEST_F(DayPlaylistFiles, HistoryViewReportsAFileWithoutList)
{
    const QString Path = HomeFile(u"bad.plh"_s);
    // A current file has CurrentRoot as its root, so the view finds no list. It returns false and
    // logs the path, where ReadDayPlaylist throws on a wrong root.
    WriteFileBytes(Path, ReadFileBytes(TestDataPath(u"playlists/current.plp"_s)));
    TDayHistoryView View;
    EXPECT_FALSE(View.LoadHistoryView(Path));
    EXPECT_TRUE(View.Lines().isEmpty());
    const QString Log = LoggedText();
    EXPECT_TRUE(Log.contains(u"Historia"_s) && Log.contains(u"Błąd w pliku "_s + Path)) << Log.toStdString();

    EXPECT_FALSE(View.LoadHistoryView(HomeFile(u"none.plh"_s)));
}
