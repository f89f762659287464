/*
 * Checks the page reader of the library load against Qt's JSON document as the reference. Page
 * builds replies in the exact form the reader takes, ReadGenerally reads the same bytes through
 * QJsonDocument, and the tests compare the two record by record. Replies outside that form must
 * give an empty result instead of a guess, so the later tests list ones that have to be refused.
 * Texts shared through a TSongTextPool are checked by comparing their data pointers.
 */
#include "TestEnv.h"

#include "db/uJSONObjWriter.h"
#include "db/uSongPageReader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The order of the members and the lack of spaces matter, since the reader refuses other layouts.
// LastId goes into the frame as given and need not agree with the records.
QByteArray Page(const QList<QByteArray> &Records, bool Eof = true, int LastId = 7)
{
    return "{\"code\":\"ok\",\"data\":{\"error\":\"\",\"lastId\":" + QByteArray::number(LastId) + ",\"content\":[" +
        Records.join(',') + "],\"eof\":" + (Eof ? "true" : "false") + "}}";
}

// What the general way makes of a page: the songs of the records with an id, and the last
// record's id.
std::pair<std::vector<TDBSong>, int> ReadGenerally(const QByteArray &Reply)
{
    const QJsonArray Content =
        QJsonDocument::fromJson(Reply).object().value(u"data").toObject().value(u"content").toArray();
    std::vector<TDBSong> Songs;
    for (const QJsonValue &V : Content) {
        // A missing id and an id that is not a number both become -1, so such records are skipped
        // together with the negative ones.
        const int Id = V.toObject().value(u"id").toInt(-1);
        if (Id < 0)
            continue;
        Songs.emplace_back(Id).FromJSON(V.toObject());
    }
    // Looks at the last record even when it was skipped above; an empty page gives -1.
    return {Songs, Content.isEmpty() ? -1 : Content.last().toObject().value(u"id").toInt(-1)};
}

TDBSong FullSong()
{
    TDBSong S(42);
    // Holds the characters that JSON has to escape: quote, backslash, line feed and tab, with a
    // control character in Song_Info below. The slash may stand as it is.
    S.Title = QStringLiteral("Zażółć \"gęślą\" \\ jaźń\n\t/");
    S.Art_Id = 1;
    S.Album_Id = 2;
    S.Song_Info = QStringLiteral("info\u0001");
    S.Label1_Id = 3;
    S.Song_Time = 180000;
    S.Category = QStringLiteral("14");
    S.Cues = {10, 20, 30, 40, 50, 60, 70};
    S.Chars = {0, 1, 2, 3, 4, 5, 6};
    S.ZAIKS = {QStringLiteral("Kompozytor"), QStringLiteral("Autor"), QString(), QStringLiteral("Wytwórnia"), 1998};
    // Many decimals, so a number parsed less exactly than Qt does it would show in the comparison.
    S.Details.CreateDate = 44000.123456789;
    S.Details.Path = QStringLiteral("D:\\Muzyka");
    S.EnsureAddFields().SetValue(QStringLiteral("BPM"), QStringLiteral("1\"20"));
    return S;
}

} // namespace

// The library load reads song pages itself; each song must be what the JSON document would
// have given, for every kind of value a record may hold.
TEST(SongPageReader, SongsEqualTheGeneralReading)
{
    const QByteArray Full = JsonToAsciiText(FullSong().ToJSON());
    // Covers values of the wrong kind, numbers that do not fit an int (-2147483649 is one below
    // the smallest), exponents, negative zero, an unknown member with a bracket inside a string,
    // and names differing only in case. Records 9 and 10 are for the pool: 9 repeats the path,
    // composer and category of the full song, 10 differs from them by a single character.
    const QList<QByteArray> Records = {
        Full,
        R"({"id":3})",
        R"({"id":4,"playTime":2.5,"year":9999999999,"typeId":null,"mix":true,"title":12,"intro":"5",)"
        R"("createDate":"2020","addFields":"x","info":null,"path":false})",
        R"({"id":5,"createDate":1e3,"nEnd":-0,"fadeIn":-7,"frequency":4.0E1,"unknownMember":[1,{"a":"]"}]})",
        R"({"title":"no id"})",
        R"({"id":-3,"title":"negative"})",
        R"({"id":6,"addFields":[{"n":"a","v":"1"},{"n":"A","v":"2"}],"title":"\u0105\u00f3\/"})",
        R"({"addFields":[],"id":7})",
        R"({"id":8,"playTime":-2147483649,"albumId":2147483647,"mode":99999999999999999999,"label1":-0})",
        R"({"id":9,"path":"D:\\Muzyka","composer":"Kompozytor","songCategoryId":"14","author":"\u0105"})",
        R"({"id":10,"path":"D:\\Muzyka\\","composer":"Kompozytor ","songCategoryId":"1","author":"\u0104"})",
    };
    const struct
    {
        const char *Name;
        QByteArray Reply;
    } Cases[] = {
        {"every kind of record", Page(Records)},
        {"last record without an id", Page({R"({"id":1})", R"({"title":"x"})"}, false)},
        {"empty page", Page({}, true, -1)},
        {"one record, more to come", Page({Full}, false)},
    };
    // One pool for all pages, as a load has: a text read before must never stand in for another.
    TSongTextPool Pool;
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::optional<TSongPage> Read = ReadSongPage(Case.Reply, &Pool);
        // An empty result would mean a fallback, so this also proves that the reader takes these
        // records itself.
        ASSERT_TRUE(Read);
        const auto [Expected, LastId] = ReadGenerally(Case.Reply);
        // The expected id comes from the last record, not from the frame: the first case gives 10
        // although its frame says 7.
        EXPECT_EQ(Read->LastId, LastId);
        // Works because eof is the last member of the reply.
        EXPECT_EQ(Read->Eof, Case.Reply.endsWith("true}}"));
        ASSERT_EQ(Read->Songs.size(), Expected.size());
        for (size_t I = 0; I < Expected.size(); ++I) {
            EXPECT_EQ(Read->Songs[I]->Id, Expected[I].Id);
            EXPECT_EQ(Read->Songs[I]->ToJSON(), Expected[I].ToJSON()) << I;
        }
    }
}

// A library load keeps the texts that repeat across songs once: equal folders, categories and
// people of songs on different pages share one string, titles are not pooled.
TEST(SongPageReader, RepeatedTextsAreSharedAcrossPages)
{
    const QByteArray Record =
        R"({"id":1,"title":"T","path":"M:\\Dzingle\\","songCategoryId":"3","composer":"K\u0105"})";
    QByteArray Second = Record;
    // Only the id changes, so every text of the second song equals one of the first.
    Second.replace("\"id\":1", "\"id\":2");
    TSongTextPool Pool;
    const auto First = ReadSongPage(Page({Record}, false), &Pool);
    const auto Next = ReadSongPage(Page({Second}), &Pool);
    ASSERT_TRUE(First && Next);
    const TDBSong &A = *First->Songs.at(0), &B = *Next->Songs.at(0);
    EXPECT_EQ(A.Details.Path, QStringLiteral("M:\\Dzingle\\"));
    EXPECT_EQ(B.ZAIKS.Composer, QStringLiteral("K\u0105"));
    // Equal text would not prove sharing; the same data address does. Both pages are still alive
    // here, so an address cannot have been reused.
    EXPECT_EQ(A.Details.Path.constData(), B.Details.Path.constData());
    EXPECT_EQ(A.Category.constData(), B.Category.constData());
    EXPECT_EQ(A.ZAIKS.Composer.constData(), B.ZAIKS.Composer.constData());
    // The titles are equal too, yet each song has its own copy.
    EXPECT_NE(A.Title.constData(), B.Title.constData());
}

// Artists and albums load the same way; each record must be what the general reading of its
// object gives: absent members, texts where numbers belong and numbers out of range included.
TEST(SongPageReader, ArtistsAndAlbumsEqualTheGeneralReading)
{
    // Three of the five records remain. In the third, the alias given as text and the group too
    // large for an int both become -1, and the numeric name becomes empty.
    const QByteArray Artists = Page({
        R"({"alias1":2,"alias2":3,"freqGroup":4,"id":1,"name":"Zesp\u00f3\u0142 \"X\""})",
        R"({"id":2})",
        R"({"alias1":"7","freqGroup":99999999999,"id":3,"name":12})",
        R"({"id":-4,"name":"negative"})",
        R"({"name":"no id"})",
    });
    const auto ReadArtists = ReadArtistPage(Artists);
    ASSERT_TRUE(ReadArtists);
    const QJsonArray ArtistData =
        QJsonDocument::fromJson(Artists).object().value(u"data").toObject().value(u"content").toArray();
    // The last record has no id, so the result is -1 and not the 7 of the frame.
    EXPECT_EQ(ReadArtists->LastId, -1);
    std::vector<TDBArtistData> Expected;
    for (const QJsonValue &V : ArtistData) {
        const QJsonObject R = V.toObject();
        // The same rule for skipping as the reader's, so that the indexes of both lists line up.
        if (R.value(u"id").toInt(-1) < 0)
            continue;
        TDBArtistData &A = Expected.emplace_back();
        A.Id = R.value(u"id").toInt(-1);
        A.Name = R.value(u"name").toString();
        A.Alias1 = R.value(u"alias1").toInt(-1);
        A.Alias2 = R.value(u"alias2").toInt(-1);
        A.FreqGroup = R.value(u"freqGroup").toInt(-1);
    }
    ASSERT_EQ(ReadArtists->Records.size(), Expected.size());
    for (size_t I = 0; I < Expected.size(); ++I) {
        const TDBArtistData &A = *ReadArtists->Records[I];
        EXPECT_EQ(
            std::tuple(A.Id, A.Name, A.Alias1, A.Alias2, A.FreqGroup),
            std::tuple(Expected[I].Id, Expected[I].Name, Expected[I].Alias1, Expected[I].Alias2, Expected[I].FreqGroup))
            << I;
    }

    const QByteArray Albums = Page({R"({"artistId":5,"id":1,"title":"P\u0142yta","year":1999})", R"({"id":2})",
                                    R"({"artistId":"5","id":3,"title":7,"year":-3000000000})"},
                                   false, 3);
    const auto ReadAlbums = ReadAlbumPage(Albums);
    ASSERT_TRUE(ReadAlbums);
    EXPECT_FALSE(ReadAlbums->Eof);
    EXPECT_EQ(ReadAlbums->LastId, 3);
    const QJsonArray AlbumData =
        QJsonDocument::fromJson(Albums).object().value(u"data").toObject().value(u"content").toArray();
    ASSERT_EQ(ReadAlbums->Records.size(), size_t(AlbumData.size()));
    for (qsizetype I = 0; I < AlbumData.size(); ++I) {
        const QJsonObject R = AlbumData.at(I).toObject();
        const TDBAlbum &A = *ReadAlbums->Records[size_t(I)];
        // Unlike the artists' numbers, artistId and year fall back to 0 when absent, given as text
        // or out of range.
        EXPECT_EQ(std::tuple(A.Id, A.Title, A.ArtistId, A.Year),
                  std::tuple(R.value(u"id").toInt(-1), R.value(u"title").toString(), R.value(u"artistId").toInt(0),
                             R.value(u"year").toInt(0)))
            << I;
    }
    // What the plain reading does not take goes the general way.
    for (const QByteArray &Odd : {Page({R"({"id":1,"name":"a","name":"b"})"}), Page({R"({"id":1,"alias1":1.5})"}),
                                  Page({R"({"id":1,"alias1":null})"})})
        EXPECT_FALSE(ReadArtistPage(Odd)) << Odd.toStdString();
}

// The next page is asked for from the frame alone; only the server's own form has one.
TEST(SongPageReader, PageFrameOnlyOfTheServersForm)
{
    // The two pages differ only in eof, which is what tells a loader whether to ask for more.
    const auto Last = Page({R"({"id":5})"}, true, 5);
    const auto More = Page({R"({"id":5})"}, false, 5);
    ASSERT_TRUE(PeekPageFrame(Last) && PeekPageFrame(More));
    EXPECT_EQ(std::pair(PeekPageFrame(Last)->LastId, PeekPageFrame(Last)->Eof), std::pair(5, true));
    EXPECT_EQ(std::pair(PeekPageFrame(More)->LastId, PeekPageFrame(More)->Eof), std::pair(5, false));
    // Each reply breaks the form in one way: an error code, an error text, another member order,
    // an id too large for an int, a space before the final brace's end of text, no content, and
    // nothing at all.
    const QByteArray Others[] = {
        R"({"code":"error","data":"Błąd"})",
        R"({"code":"ok","data":{"error":"disk","lastId":-1,"content":[],"eof":true}})",
        R"({"code":"ok","data":{"content":[],"eof":true,"error":"","lastId":-1}})",
        R"({"code":"ok","data":{"error":"","lastId":9999999999,"content":[],"eof":true}})",
        R"({"code":"ok","data":{"error":"","lastId":5,"content":[],"eof":true}} )",
        R"({"code":"ok","data":{"error":"","lastId":5,"eof":true}})",
        "",
    };
    for (const QByteArray &Reply : Others)
        EXPECT_FALSE(PeekPageFrame(Reply)) << Reply.toStdString();
}

// Whatever the reader does not know for certain goes the general way: errors, other member
// layouts, surrogates, raw non-ASCII, repeated members, broken text.
TEST(SongPageReader, LeavesAnythingUnusualToTheGeneralReading)
{
    // After the frames come texts the reader leaves alone, a surrogate pair and raw UTF-8 bytes,
    // then repeated members. The numbers 01, +1, 1. and 1e5e are not valid JSON and must not be
    // read as 1 or 100000. The rest are a cut escape, an unclosed string, a space after the reply
    // and a trailing comma.
    const QByteArray Cases[] = {
        R"({"code":"error","data":"Błąd"})",
        R"({"code":"ok","data":{"error":"disk","lastId":-1,"content":[],"eof":true}})",
        R"({"code":"ok","data":{"eof":true,"error":"","lastId":-1,"content":[]}})",
        Page({R"({"id":1,"title":"\ud83c\udfb5"})"}),
        Page({"{\"id\":1,\"title\":\"\xc4\x85\"}"}),
        Page({R"({"id":1,"title":"a","title":"b"})"}),
        Page({R"({"id":1,"id":2})"}),
        Page({R"({"id":1,"playTime":01})"}),
        Page({R"({"id":1,"playTime":+1})"}),
        Page({R"({"id":1,"playTime":1.})"}),
        Page({R"({"id":1,"playTime":1e5e})"}),
        Page({R"({"id":01})"}),
        Page({R"({"id":1,"path":"a\u0"})"}),
        Page({R"({"id":1,"title":"open)"}),
        Page({R"({"id":1})"}) + " ",
        Page({R"({"id":1,})"}),
    };
    // Called without a pool, which is optional.
    for (const QByteArray &Reply : Cases)
        EXPECT_FALSE(ReadSongPage(Reply)) << Reply.toStdString();
}
