#include "db/uSongPageReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <charconv>
#include <string_view>

namespace {

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(const char *P, const char *End)
{
    const auto Digit = [&] { return P < End && *P >= '0' && *P <= '9'; };
    const auto Digits = [&] {
        if (!Digit())
            return false;
        while (Digit())
            ++P;
        return true;
    };
    if (P < End && *P == '-')
        ++P;
    if (P < End && *P == '0')
        ++P;
    else if (!Digits())
        return false;
    if (P < End && *P == '.') {
        ++P;
        if (!Digits())
            return false;
    }
    if (P < End && (*P == 'e' || *P == 'E')) {
        ++P;
        if (P < End && (*P == '+' || *P == '-'))
            ++P;
        if (!Digits())
            return false;
    }
    return P == End;
}

class TPageReader
{
public:
    explicit TPageReader(QByteArrayView Text) : FText(Text) {}

    std::optional<TSongPage> Page()
    {
        TSongPage Result;
        qint64 LastId = 0;
        if (!Literal("{\"code\":\"ok\",\"data\":{\"error\":\"\",\"lastId\":") || !Integer(LastId) ||
            !Literal(",\"content\":["))
            return std::nullopt;
        int LastRecordId = -1;
        if (!Peek(']')) {
            do {
                auto Song = std::make_unique<TDBSong>();
                if (!Record(*Song))
                    return std::nullopt;
                LastRecordId = Song->Id;
                if (Song->Id >= 0)
                    Result.Songs.push_back(std::move(Song));
            } while (Skip(','));
        }
        if (!Literal("],\"eof\":"))
            return std::nullopt;
        if (Literal("true"))
            Result.Eof = true;
        else if (Literal("false"))
            Result.Eof = false;
        else
            return std::nullopt;
        if (!Literal("}}") || FPos != FText.size())
            return std::nullopt;
        Result.LastId = LastRecordId;
        return Result;
    }

private:
    bool Peek(char C) const { return FPos < FText.size() && FText[FPos] == C; }
    bool Skip(char C)
    {
        if (!Peek(C))
            return false;
        ++FPos;
        return true;
    }
    bool Literal(std::string_view Text)
    {
        if (FText.size() - FPos < qsizetype(Text.size()) || std::string_view(FText.data() + FPos, Text.size()) != Text)
            return false;
        FPos += qsizetype(Text.size());
        return true;
    }
    bool Integer(qint64 &Value)
    {
        const char *Begin = FText.data() + FPos;
        const auto [End, Error] = std::from_chars(Begin, FText.data() + FText.size(), Value);
        if (Error != std::errc() || End == Begin)
            return false;
        FPos += End - Begin;
        return true;
    }

    // One song record: an object of plain members whose names need no escapes.
    bool Record(TDBSong &Song)
    {
        if (!Skip('{'))
            return false;
        Song.Id = -1;
        Song.BeginRead();
        quint64 Seen = 0;
        bool SeenId = false;
        if (!Skip('}')) {
            do {
                std::string_view Name;
                QJsonValue Value;
                if (!PlainName(Name) || !Skip(':') || !ReadValue(Value))
                    return false;
                if (Name == "id") {
                    // A repeated member is left to the JSON parser, which keeps only one.
                    if (SeenId)
                        return false;
                    SeenId = true;
                    Song.Id = Value.toInt(-1);
                    continue;
                }
                const int Key = TDBSong::MemberKey(Name);
                if (Key < 0)
                    continue;
                if (Key >= 64 || (Seen & (quint64(1) << Key)))
                    return false;
                Seen |= quint64(1) << Key;
                Song.ReadMember(Key, Value);
            } while (Skip(','));
            if (!Skip('}'))
                return false;
        }
        Song.EndRead();
        return true;
    }

    bool PlainName(std::string_view &Name)
    {
        if (!Skip('"'))
            return false;
        const qsizetype Start = FPos;
        while (FPos < FText.size() && FText[FPos] != '"') {
            const char C = FText[FPos];
            if (C == '\\' || uchar(C) < 0x20 || uchar(C) >= 0x80)
                return false;
            ++FPos;
        }
        if (FPos >= FText.size())
            return false;
        Name = std::string_view(FText.data() + Start, size_t(FPos - Start));
        ++FPos;
        return true;
    }

    bool ReadValue(QJsonValue &Value)
    {
        if (FPos >= FText.size())
            return false;
        const char C = FText[FPos];
        if (C == '"') {
            QString Text;
            if (!String(Text))
                return false;
            Value = QJsonValue(Text);
            return true;
        }
        if (C == '-' || (C >= '0' && C <= '9'))
            return Number(Value);
        if (Literal("true")) {
            Value = QJsonValue(true);
            return true;
        }
        if (Literal("false")) {
            Value = QJsonValue(false);
            return true;
        }
        if (Literal("null")) {
            Value = QJsonValue(QJsonValue::Null);
            return true;
        }
        if (C == '[' || C == '{')
            return Nested(Value);
        return false;
    }

    // Strings as the server writes them: ASCII with escapes; the rare escape of a surrogate is
    // left to the JSON parser.
    bool String(QString &Text)
    {
        ++FPos;
        const qsizetype Start = FPos;
        bool Plain = true;
        while (FPos < FText.size() && FText[FPos] != '"') {
            const uchar C = uchar(FText[FPos]);
            if (C < 0x20 || C >= 0x80)
                return false;
            if (C == '\\') {
                Plain = false;
                ++FPos;
            }
            ++FPos;
        }
        if (FPos >= FText.size())
            return false;
        const QByteArrayView Raw = FText.sliced(Start, FPos - Start);
        ++FPos;
        if (Plain) {
            Text = QString::fromLatin1(Raw);
            return true;
        }
        Text.reserve(Raw.size());
        for (qsizetype I = 0; I < Raw.size(); ++I) {
            const char C = Raw[I];
            if (C != '\\') {
                Text.append(QLatin1Char(C));
                continue;
            }
            if (++I >= Raw.size())
                return false;
            switch (Raw[I]) {
            case '"': Text.append(u'"'); break;
            case '\\': Text.append(u'\\'); break;
            case '/': Text.append(u'/'); break;
            case 'b': Text.append(u'\b'); break;
            case 'f': Text.append(u'\f'); break;
            case 'n': Text.append(u'\n'); break;
            case 'r': Text.append(u'\r'); break;
            case 't': Text.append(u'\t'); break;
            case 'u': {
                unsigned Code = 0;
                if (I + 4 >= Raw.size())
                    return false;
                const auto [End, Error] = std::from_chars(Raw.data() + I + 1, Raw.data() + I + 5, Code, 16);
                if (Error != std::errc() || End != Raw.data() + I + 5 || QChar::isSurrogate(Code))
                    return false;
                Text.append(QChar(char16_t(Code)));
                I += 4;
                break;
            }
            default: return false;
            }
        }
        return true;
    }

    // Integers that fit 64 bits are kept as integers, everything else as a double, as the
    // JSON parser keeps them.
    bool Number(QJsonValue &Value)
    {
        const qsizetype Start = FPos;
        bool IsInteger = true;
        while (FPos < FText.size()) {
            const char C = FText[FPos];
            if (C == '.' || C == 'e' || C == 'E' || C == '+')
                IsInteger = false;
            else if (C != '-' && (C < '0' || C > '9'))
                break;
            ++FPos;
        }
        const char *Begin = FText.data() + Start;
        const char *End = FText.data() + FPos;
        // Anything but a plain JSON number (leading zeros, "1.", a lone minus) is the JSON
        // parser's to judge.
        if (!IsJsonNumber(Begin, End))
            return false;
        if (IsInteger) {
            qint64 N = 0;
            const auto [Stop, Error] = std::from_chars(Begin, End, N);
            if (Error == std::errc() && Stop == End) {
                Value = QJsonValue(N);
                return true;
            }
        }
        double D = 0;
        const auto [Stop, Error] = std::from_chars(Begin, End, D);
        if (Error != std::errc() || Stop != End)
            return false;
        Value = QJsonValue(D);
        return true;
    }

    // Arrays and objects inside a record (the free fields) are rare: the JSON parser reads them.
    bool Nested(QJsonValue &Value)
    {
        const qsizetype Start = FPos;
        int Depth = 0;
        bool InString = false;
        for (; FPos < FText.size(); ++FPos) {
            const char C = FText[FPos];
            if (InString) {
                if (C == '\\')
                    ++FPos;
                else if (C == '"')
                    InString = false;
                continue;
            }
            if (C == '"')
                InString = true;
            else if (C == '[' || C == '{')
                ++Depth;
            else if ((C == ']' || C == '}') && --Depth == 0)
                break;
        }
        if (FPos >= FText.size())
            return false;
        ++FPos;
        QJsonParseError Error;
        const QJsonDocument Doc = QJsonDocument::fromJson(QByteArray(FText.data() + Start, FPos - Start), &Error);
        if (Error.error != QJsonParseError::NoError)
            return false;
        Value = Doc.isArray() ? QJsonValue(Doc.array()) : QJsonValue(Doc.object());
        return true;
    }

    QByteArrayView FText;
    qsizetype FPos = 0;
};

} // namespace

std::optional<TSongPage> ReadSongPage(QByteArrayView Reply)
{
    return TPageReader(Reply).Page();
}
