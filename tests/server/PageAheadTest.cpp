#include "ServerFixture.h"

#include "server/uDBStorage.h"
#include "server/uRequestHandler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The handler itself, without a process: the page built ahead is made exactly when the server
// would make it (after a reply, before the next request), so what comes between shows.
class PageAheadTest : public TTestEnv
{
public:
    void SetUp() override
    {
        TTestEnv::SetUp();
        OpenTestStorage(Storage, HomeFile(u"DB"_s));
        Handler = std::make_unique<TRequestHandler>(Storage);
        QJsonArray Batch;
        for (int I = 0; I < TRequestHandler::SongPageSize + 3; ++I)
            Batch.append(QJsonObject{{u"title"_s, u"Utwór %1"_s.arg(I + 1)}});
        Ask(u"updateSongs"_s, Batch);
    }

    QJsonValue Ask(const QString &Name, const QJsonValue &Params)
    {
        const QJsonObject Request{{u"req"_s, Name}, {u"params"_s, Params}};
        const QJsonObject Reply = QJsonDocument::fromJson(Handler->Handle(QJsonDocument(Request).toJson())).object();
        EXPECT_EQ(Reply.value(u"code"_s).toString(), u"ok"_s) << qPrintable(Name);
        return Reply.value(u"data"_s);
    }

    // Titles by id of the page after PrevId.
    QMap<int, QString> Page(int PrevId)
    {
        QMap<int, QString> Titles;
        const QJsonArray Content = Ask(u"getNextSongs"_s, QJsonObject{{u"prevId"_s, PrevId}})[u"content"_s].toArray();
        for (const QJsonValue &Song : Content)
            Titles.insert(Song[u"id"_s].toInt(), Song[u"title"_s].toString());
        return Titles;
    }

    TDBStorage Storage;
    std::unique_ptr<TRequestHandler> Handler;
};

} // namespace

// A page built ahead must never answer for a library that changed after it was built.
TEST_F(PageAheadTest, ChangesBetweenPagesShowInTheNextPage)
{
    const int Last = TRequestHandler::SongPageSize;
    struct TCase
    {
        const char *What;
        std::function<void(PageAheadTest &)> Change;
        QMap<int, QString> Expected; // the page after the first one
    };
    const auto Title = [](int Id) { return u"Utwór %1"_s.arg(Id); };
    const TCase Cases[] = {
        {"nothing",
         [](PageAheadTest &) {},
         {{Last + 1, Title(Last + 1)}, {Last + 2, Title(Last + 2)}, {Last + 3, Title(Last + 3)}}},
        {"an edit",
         [](PageAheadTest &T) {
             T.Ask(u"updateSong"_s, QJsonObject{{u"id"_s, Last + 1}, {u"title"_s, u"Zmieniony"_s}});
         },
         {{Last + 1, u"Zmieniony"_s}, {Last + 2, Title(Last + 2)}, {Last + 3, Title(Last + 3)}}},
        {"a deletion",
         [](PageAheadTest &T) {
             T.Ask(u"deleteSong"_s, QJsonObject{{u"id"_s, Last + 2}});
         },
         {{Last + 1, u"Zmieniony"_s}, {Last + 3, Title(Last + 3)}}},
        {"a new song",
         [](PageAheadTest &T) {
             T.Ask(u"updateSong"_s, QJsonObject{{u"title"_s, u"Nowy"_s}});
         },
         {{Last + 1, u"Zmieniony"_s}, {Last + 3, Title(Last + 3)}, {Last + 4, u"Nowy"_s}}},
    };
    for (const TCase &C : Cases) {
        ASSERT_EQ(Page(-1).size(), Last) << C.What;
        Handler->PrepareNextPage();
        C.Change(*this);
        EXPECT_EQ(Page(Last), C.Expected) << C.What;
    }

    // A page asked for other than the one built ahead is built afresh.
    Page(-1);
    Handler->PrepareNextPage();
    EXPECT_EQ(Page(Last + 1).firstKey(), Last + 3);
    EXPECT_EQ(Page(-1).firstKey(), 1);
}
