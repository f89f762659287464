/*
 * Checks how a song is written to and read from JSON, and how it is turned into TSongData. Writing
 * leaves out members at their defaults, so reading has to put those defaults back; the tests check
 * each side alone and then both in a round trip through FullSong. The last tests cover the play
 * time computed from cue points and the length limits on texts.
 */
#include "TestEnv.h"

#include "db/uDBSong.h"
#include "db/uJSONObjWriter.h"
#include "db/uSongData.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
QJsonObject Json(const char *Text)
{
    // Text that does not parse gives an empty object, so a typo in an expected text looks like
    // "nothing written".
    return QJsonDocument::fromJson(QByteArray(Text)).object();
}

// A song with every field away from its default.
TDBSong FullSong()
{
    TDBSong S(42);
    S.Title = QStringLiteral("Tytuł");
    S.Art_Id = 1;
    S.Album_Id = 2;
    S.Song_Info = QStringLiteral("info");
    S.Label1_Id = 3;
    S.Label2_Id = 4;
    S.Song_Time = 180000;
    S.SYear = 1999;
    S.Time_Rest = 5;
    S.Time_Rest2 = 6;
    S.Time_Rest3 = 7;
    S.Freq_Rest = 8;
    S.Category = QStringLiteral("14");
    S.Cues = {10, 20, 30, 40, 50, 60, 70};
    // The 0 is a real value here: unset characteristics are -1, so it must be written too.
    S.Chars = {0, 1, 2, 3, 4, 5, 6};
    S.ZAIKS = {QStringLiteral("Kompozytor"), QStringLiteral("Autor"), QStringLiteral("Producent"),
               QStringLiteral("Wytwórnia"), 1998};
    S.Details.Compress = QStringLiteral("mp3");
    S.Details.Frequency = 44100;
    S.Details.Mode = 2;
    S.Details.Quality = QStringLiteral("q");
    S.Details.Path = QStringLiteral("D:/Muzyka");
    S.Details.FileName = QStringLiteral("plik.mp3");
    S.Details.Code = QStringLiteral("K1");
    S.Details.OwnerId = QStringLiteral("O");
    S.Details.CreateDate = 44000.5;
    S.EnsureAddFields().SetValue(QStringLiteral("BPM"), QStringLiteral("120"));
    return S;
}

TEST(DBSongJSON, NewSongWritesOnlyWhatDiffersFromDefaults)
{
    TDBSong Song;
    Song.Title = QStringLiteral("Ala");
    Song.Song_Time = 180000;
    EXPECT_EQ(Song.ToJSON(), Json(R"({"title":"Ala","playTime":180000})"));
    // An untouched song writes nothing, not even its id.
    EXPECT_EQ(TDBSong().ToJSON(), QJsonObject());
}

TEST(DBSongJSON, EveryFieldSurvivesTheRoundTrip)
{
    const TDBSong Song = FullSong();
    const QJsonObject Obj = Song.ToJSON();
    // The comparison below would not notice a member that both writer and reader forget; this
    // count does. A new member needs a value in FullSong and a higher number here.
    EXPECT_EQ(Obj.size(), 43); // every member of the record, "id" included
    TDBSong Back(Song.Id);
    Back.FromJSON(Obj);
    EXPECT_EQ(Back.ToJSON(), Obj);
    ASSERT_TRUE(Back.AddFields());
    EXPECT_EQ(Back.AddFields()->Value(QStringLiteral("bpm")), QStringLiteral("120"));
}

TEST(DBSongJSON, ReadingFillsDefaultsAndRepairsYears)
{
    // 2 January of next year is later than today whenever the test runs.
    const int NextYear = QDate::currentDate().year() + 1;
    const QString FutureDate = QString::number(EncodeDate(QDate(NextYear, 1, 2)));
    struct TCase
    {
        QString Json;
        int Year;
        TDateTime CreateDate;
    };
    // A year of 0 counts as missing and gives way to publYear, while 2005 wins over it. With
    // neither, the year is -1. A creation date keeps its fraction (40000.25), but one in the
    // future is read as 0.
    const TCase Cases[] = {
        {QStringLiteral(R"({"publYear":1999})"), 1999, 0},
        {QStringLiteral(R"({"year":0,"publYear":1999})"), 1999, 0},
        {QStringLiteral(R"({"year":2005,"publYear":1999})"), 2005, 0},
        {QStringLiteral(R"({"createDate":40000.25})"), -1, 40000.25},
        {QStringLiteral(R"({"createDate":%1})").arg(FutureDate), -1, 0},
    };
    for (const TCase &C : Cases) {
        TDBSong Song(1);
        Song.FromJSON(QJsonDocument::fromJson(C.Json.toUtf8()).object());
        EXPECT_EQ(Song.SYear, C.Year) << C.Json.toStdString();
        EXPECT_EQ(Song.Details.CreateDate, C.CreateDate) << C.Json.toStdString();
    }
}

TEST(DBSongJSON, AbsentMembersReadAsDefaults)
{
    // Starts from a filled song, so a member that reading merely skipped would keep its old value
    // and fail.
    TDBSong Song = FullSong();
    Song.FromJSON(Json(R"({"title":"x","addFields":[]})"));
    EXPECT_EQ(Song.Id, 42); // the id is the caller's
    EXPECT_EQ(Song.Title, QStringLiteral("x"));
    // Defaults differ by field: 0 for the time and the mode, -1 for ids, cue points and the
    // frequency.
    EXPECT_EQ(Song.Song_Time, 0);
    EXPECT_EQ(Song.Details.Mode, 0);
    EXPECT_EQ(Song.Art_Id, -1);
    EXPECT_EQ(Song.Cues.NEnd, -1);
    EXPECT_EQ(Song.Chars.VocalId, -1);
    EXPECT_EQ(Song.Details.Frequency, -1);
    EXPECT_TRUE(Song.Category.isEmpty());
    EXPECT_FALSE(Song.HasAddFields());
}

TEST(DBSongJSON, AdditionalFieldsKeepOrderAndEmptyListIsWritten)
{
    TDBSong Song;
    // Creating the list is enough to have it written, even with no entries.
    Song.EnsureAddFields();
    EXPECT_EQ(Song.ToJSON(), Json(R"({"addFields":[]})"));
    Song.EnsureAddFields().SetValue(QStringLiteral("Z"), QStringLiteral("1"));
    Song.EnsureAddFields().SetValue(QStringLiteral("a"), QStringLiteral("2"));
    // Finds "Z" and changes its value only: the first spelling and the first position stay.
    Song.EnsureAddFields().SetValue(QStringLiteral("z"), QStringLiteral("3")); // same name, other case
    EXPECT_EQ(Song.ToJSON(), Json(R"({"addFields":[{"n":"Z","v":"3"},{"n":"a","v":"2"}]})"));
}

TEST(DBSongJSON, WrittenTextIsAsciiOnly)
{
    TDBSong Song;
    Song.Title = QStringLiteral("Żółw");
    // The raw string keeps the backslashes, so this expects the escapes themselves, in lower-case
    // hex.
    EXPECT_EQ(JsonToAsciiText(Song.ToJSON()), QByteArray(R"({"title":"\u017b\u00f3\u0142w"})"));
}

TEST(JSONObjWriter, OmitsDefaults)
{
    TJSONObjWriter W;
    W.WriteStr(QStringLiteral("s"), QString());
    W.WriteStr(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("x"));
    W.WriteInt(QStringLiteral("i"), -1, -1);
    W.WriteFloat(QStringLiteral("f"), 0, 0);
    W.WriteObj(QStringLiteral("o"), QJsonValue());
    EXPECT_TRUE(W.GetObject().isEmpty());
    // What is left out depends on the default passed in, not on the value: 0 is written when the
    // default is -1 or 1.5.
    W.WriteInt(QStringLiteral("i"), 0, -1);
    W.WriteFloat(QStringLiteral("f"), 0, 1.5);
    EXPECT_EQ(W.GetObject(), Json(R"({"i":0,"f":1.5})"));
    W.Reset();
    EXPECT_TRUE(W.GetObject().isEmpty());
}

TEST(SongData, FilledFromLibrarySongWithCutPlayTime)
{
    struct TCase
    {
        int NBegin, NEnd, SongTime, PlayTime;
    };
    // The first case cuts the time to 121000 - 1000 = 120000. In the others the cue points are
    // unset or unusable and the full 180000 stands.
    const TCase Cases[] = {
        {1000, 121000, 180000, 120000},
        {-1, -1, 180000, 180000},
        {1000, 500, 180000, 180000}, // end before beginning: ignored
        {0, 200000, 180000, 180000}, // longer than the song: ignored
    };
    for (const TCase &C : Cases) {
        TDBSong Song(7);
        Song.Song_Time = C.SongTime;
        Song.Cues.NBegin = C.NBegin;
        Song.Cues.NEnd = C.NEnd;
        TSongData Data;
        FillSongDataFromDBSong(Data, Song);
        EXPECT_EQ(Data.PlayTime, C.PlayTime) << C.NBegin << ".." << C.NEnd;
        EXPECT_EQ(Data.FullPlayTime, C.SongTime);
        EXPECT_EQ(Data.Song_Id, 7);
        EXPECT_EQ(Data.Intro, 0); // unset cue points become 0
        // The beginning is copied even where it was ignored for the play time: 1000 stays 1000,
        // and only -1 becomes 0.
        EXPECT_EQ(Data.NBegin, qMax(0, C.NBegin));
    }
}

TEST(SongData, LongTextsGoToTheCallbackInOrderOrAreCut)
{
    const QString Long(250, u'x');
    TSongData Data;
    Data.ArtName = Long;
    Data.Title = Long;
    Data.Code = Long;
    // Exactly at the limit of 200, so it must not be reported.
    Data.Path = QString(200, u'p');
    QStringList Captions;
    Data.CheckTextLengths([&](const QString &Caption, QString &Text, int Limit) {
        Captions.append(Caption);
        Text = Text.left(Limit - 10);
    });
    EXPECT_EQ(Captions, (QStringList{QStringLiteral("Wykonawca"), QStringLiteral("Tytuł"), QStringLiteral("Kod")}));
    // The callback cut the title to 10 below the limit, 200 - 10 = 190, and its text is kept.
    EXPECT_EQ(Data.Title.size(), 190);
    TSongData Plain;
    Plain.FileName = Long;
    // Without a callback the text is simply cut to the limit.
    Plain.CheckTextLengths();
    EXPECT_EQ(Plain.FileName.size(), 200);
}
} // namespace
