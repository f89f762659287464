/*
 * Holds the two fast readers of play replies to Qt's own JSON parser, used as the reference. Each
 * accepted line is read both ways and compared entry by entry, so order and length count as well
 * as values. Lines outside the narrow expected layout must give an empty result, which tells the
 * caller to parse them the general way.
 */
#include "generation/uPlayReplyReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QJsonArray GeneralData(const QByteArray &Line)
{
    // A line that fails to parse ends as an empty array here, not as an error, so the callers
    // assert the reader's own success first.
    return QJsonDocument::fromJson(Line).object().value(u"data").toArray();
}

} // namespace

// A generation reads every played song's figures from these replies; each must be what the
// JSON document of the reply gives, out-of-range numbers included.
TEST(PlayReplyReader, StatsEqualTheGeneralReading)
{
    const QByteArray Lines[] = {
        R"({"code":"ok","data":[]})",
        R"({"code":"ok","data":[{"id":1,"count":2,"newest":46000.5},{"id":3,"count":0}]})",
        R"({"code":"ok","data":[{"id":7,"count":1,"newest":46001},{"id":8,"count":1,"newest":4.6e4}]})",
        R"({"code":"ok","data":[{"id":9999999999,"count":-3000000000,"newest":-1.25E-3}]})",
        R"({"code":"ok","data":[{"id":0,"count":1,"newest":46000.123456789012}]})",
    };
    for (const QByteArray &Line : Lines) {
        SCOPED_TRACE(Line.toStdString());
        const auto Read = ReadPlayStatsReply(Line);
        ASSERT_TRUE(Read);
        const QJsonArray Data = GeneralData(Line);
        // Must stop the test on a mismatch, since the loop indexes both results by the same I.
        ASSERT_EQ(Read->size(), size_t(Data.size()));
        for (qsizetype I = 0; I < Data.size(); ++I) {
            const QJsonObject Item = Data.at(I).toObject();
            // An id that doesn't fit an int falls back to -1 and such a count to 0, so 9999999999
            // and -3000000000 must read as -1 and 0.
            EXPECT_EQ(Read->at(size_t(I)).Id, Item.value(u"id").toInt(-1));
            EXPECT_EQ(Read->at(size_t(I)).Count, Item.value(u"count").toInt());
            // Compared exactly, with no tolerance; an entry without "newest" must read as 0.
            EXPECT_EQ(Read->at(size_t(I)).Newest, Item.value(u"newest").toDouble());
        }
    }
}

TEST(PlayReplyReader, TimesEqualTheGeneralReading)
{
    // An empty inner list must keep its place as an empty entry, and 4.6001e4 must equal 46001.
    const QByteArray Lines[] = {
        R"({"code":"ok","data":[]})",
        R"({"code":"ok","data":[[],[46000.5],[46000.25,46001,4.6001e4]]})",
    };
    for (const QByteArray &Line : Lines) {
        SCOPED_TRACE(Line.toStdString());
        const auto Read = ReadPlayTimesReply(Line);
        ASSERT_TRUE(Read);
        const QJsonArray Data = GeneralData(Line);
        ASSERT_EQ(Read->size(), size_t(Data.size()));
        for (qsizetype I = 0; I < Data.size(); ++I) {
            QList<TDateTime> Expected;
            for (const QJsonValue &V : Data.at(I).toArray())
                Expected.append(V.toDouble());
            EXPECT_EQ(Read->at(size_t(I)), Expected);
        }
    }
}

// Errors and any other layout go the general way, which reports them.
TEST(PlayReplyReader, LeavesAnythingElseToTheGeneralReading)
{
    // Some of these are valid JSON, such as "count" before "id", 2.0 as a count or a trailing
    // space, and are still refused.
    const QByteArray Stats[] = {
        R"({"code":"error","data":"Nieznane żądanie"})",
        R"({"code":"ok","data":[{"count":2,"id":1}]})",
        R"({"code":"ok","data":[{"id":1,"count":2.0}]})",
        R"({"code":"ok","data":[{"id":1,"count":2,"newest":"46000"}]})",
        R"({"code":"ok","data":[{"id":1,"count":2,"newest":46000.}]})",
        R"({"code":"ok","data":[{"id":01,"count":2}]})",
        R"({"code":"ok","data":[{"id":1,"count":2},]})",
        R"({"code":"ok","data":[{"id":1,"count":2}]} )",
        R"({"code":"ok","data":[{"id":1,"count":2})",
        "",
    };
    for (const QByteArray &Line : Stats)
        EXPECT_FALSE(ReadPlayStatsReply(Line)) << Line.toStdString();
    const QByteArray Times[] = {
        R"({"code":"ok","data":[[46000.5,]]})",
        R"({"code":"ok","data":[46000.5]})",
        R"({"code":"ok","data":[[null]]})",
        R"({"code":"ok","data":{}})",
    };
    for (const QByteArray &Line : Times)
        EXPECT_FALSE(ReadPlayTimesReply(Line)) << Line.toStdString();
}
