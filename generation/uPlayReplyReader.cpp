/*
 * Reads two kinds of play reply straight from their text, without building a JSON tree. List
 * matches the envelope both share and calls back for each element, while Stats and Times supply
 * the element's form. The keys must come in the expected order, and any mismatch gives nullopt
 * instead of a partial result.
 */
#include "generation/uPlayReplyReader.h"

#include "db/uJsonTextReader.h"

namespace {

class TPlayReplyReader : private TJsonTextReader
{
public:
    using TJsonTextReader::TJsonTextReader;

    // [{"id":1,"count":2,"newest":46000.5},{"id":3,"count":0}]
    std::optional<std::vector<TPlayStat>> Stats()
    {
        std::vector<TPlayStat> Result;
        const bool Read = List([&] {
            qint64 Id = 0, Count = 0;
            // Added before it is parsed; a half-read entry never gets out, since a failure
            // discards the whole Result.
            TPlayStat &Stat = Result.emplace_back();
            if (!Literal(R"({"id":)") || !Integer(Id) || !Literal(R"(,"count":)") || !Integer(Count))
                return false;
            Stat.Id = ToInt(Id, -1);
            Stat.Count = ToInt(Count, 0);
            // The newest play is optional: without the key, Stat.Newest keeps its initial value.
            if (Literal(R"(,"newest":)") && !Number(Stat.Newest))
                return false;
            return Skip('}');
        });
        return Read ? std::optional(std::move(Result)) : std::nullopt;
    }

    // [[46000.5,46001.25],[]]
    std::optional<std::vector<QList<TDateTime>>> Times()
    {
        std::vector<QList<TDateTime>> Result;
        const bool Read = List([&] {
            QList<TDateTime> &Moments = Result.emplace_back();
            if (!Skip('['))
                return false;
            // An empty list is a valid element and keeps its place in the result.
            if (Skip(']'))
                return true;
            do {
                if (!Number(Moments.emplace_back()))
                    return false;
            } while (Skip(','));
            return Skip(']');
        });
        return Read ? std::optional(std::move(Result)) : std::nullopt;
    }

private:
    // The reply around the data's array, Item reading each of its elements.
    template <class TItem>
    bool List(const TItem &Item)
    {
        if (!Literal(R"({"code":"ok","data":[)"))
            return false;
        if (!Peek(']')) {
            do {
                if (!Item())
                    return false;
            } while (Skip(','));
        }
        // Text left after the closing brackets also makes the reply fail.
        return Literal("]}") && AtEnd();
    }
};

} // namespace

std::optional<std::vector<TPlayStat>> ReadPlayStatsReply(QByteArrayView Line)
{
    return TPlayReplyReader(Line).Stats();
}

std::optional<std::vector<QList<TDateTime>>> ReadPlayTimesReply(QByteArrayView Line)
{
    return TPlayReplyReader(Line).Times();
}
