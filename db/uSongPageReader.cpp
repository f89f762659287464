#include "db/uSongPageReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <charconv>
#include <string>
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
        int Hint = 0;
        if (!Skip('}')) {
            do {
                std::string_view Name;
                if (!PlainName(Name) || !Skip(':'))
                    return false;
                const bool IsId = Name == "id";
                const TMember *Member = IsId ? nullptr : Find(Name, Hint);
                const int Key = Member ? Member->Key : -1;
                // A repeated member is left to the JSON parser, which keeps only one.
                if (IsId ? SeenId : Key >= 0 && (Key >= 64 || (Seen & (quint64(1) << Key))))
                    return false;
                if (IsId)
                    SeenId = true;
                else if (Key >= 0)
                    Seen |= quint64(1) << Key;
                if (Peek('"') && !IsId) {
                    QString Text;
                    if (!String(Text))
                        return false;
                    if (Member && Member->Text)
                        Member->Text(Song, Text);
                    else if (Key >= 0)
                        Song.ReadMember(Key, QJsonValue(Text));
                    continue;
                }
                QJsonValue Value;
                if (!ReadValue(Value))
                    return false;
                if (IsId)
                    Song.Id = Value.toInt(-1);
                else if (Key >= 0)
                    Song.ReadMember(Key, Value);
            } while (Skip(','));
            if (!Skip('}'))
                return false;
        }
        Song.EndRead();
        return true;
    }

    // A member name with its key; Text sets a text member straight (as ReadMember would with
    // a JSON text value), sparing a JSON value of every text.
    struct TMember
    {
        std::string Name;
        int Key = -1;
        void (*Text)(TDBSong &Song, const QString &Value) = nullptr;
    };

    // Records list their members in the same order: after one name the next one known is
    // nearly always the next of the list.
    const TMember *Find(std::string_view Name, int &Hint)
    {
        if (Hint < int(FMembers.size()) && FMembers[size_t(Hint)].Name == Name)
            return &FMembers[size_t(Hint++)];
        for (size_t I = 0; I < FMembers.size(); ++I)
            if (FMembers[I].Name == Name) {
                Hint = int(I) + 1;
                return &FMembers[I];
            }
        TMember Member;
        Member.Name = std::string(Name);
        Member.Key = TDBSong::MemberKey(Name);
        Member.Text = TextSetter(Name);
        FMembers.push_back(std::move(Member));
        Hint = int(FMembers.size());
        return &FMembers.back();
    }

    using TTextSetter = void (*)(TDBSong &Song, const QString &Value);
    static TTextSetter TextSetter(std::string_view Name)
    {
        static const std::pair<std::string_view, TTextSetter> Setters[] = {
            {"compress", [](TDBSong &S, const QString &V) { S.Details.Compress = V; }},
            {"quality", [](TDBSong &S, const QString &V) { S.Details.Quality = V; }},
            {"path", [](TDBSong &S, const QString &V) { S.Details.Path = V; }},
            {"fileName", [](TDBSong &S, const QString &V) { S.Details.FileName = V; }},
            {"code", [](TDBSong &S, const QString &V) { S.Details.Code = V; }},
            {"ownerId", [](TDBSong &S, const QString &V) { S.Details.OwnerId = V; }},
            {"title", [](TDBSong &S, const QString &V) { S.Title = V; }},
            {"info", [](TDBSong &S, const QString &V) { S.Song_Info = V; }},
            {"songCategoryId", [](TDBSong &S, const QString &V) { S.Category = V; }},
            {"composer", [](TDBSong &S, const QString &V) { S.ZAIKS.Composer = V; }},
            {"producer", [](TDBSong &S, const QString &V) { S.ZAIKS.Producer = V; }},
            {"author", [](TDBSong &S, const QString &V) { S.ZAIKS.Author = V; }},
            {"company", [](TDBSong &S, const QString &V) { S.ZAIKS.Company = V; }},
        };
        for (const auto &[Known, Setter] : Setters)
            if (Known == Name)
                return Setter;
        return nullptr;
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
        // Never longer than the escaped text: written in place, then cut to its length.
        Text.resize(Raw.size());
        QChar *Out = Text.data();
        qsizetype N = 0;
        for (qsizetype I = 0; I < Raw.size(); ++I) {
            const char C = Raw[I];
            if (C != '\\') {
                Out[N++] = QLatin1Char(C);
                continue;
            }
            if (++I >= Raw.size())
                return false;
            switch (Raw[I]) {
            case '"': Out[N++] = u'"'; break;
            case '\\': Out[N++] = u'\\'; break;
            case '/': Out[N++] = u'/'; break;
            case 'b': Out[N++] = u'\b'; break;
            case 'f': Out[N++] = u'\f'; break;
            case 'n': Out[N++] = u'\n'; break;
            case 'r': Out[N++] = u'\r'; break;
            case 't': Out[N++] = u'\t'; break;
            case 'u': {
                unsigned Code = 0;
                if (I + 4 >= Raw.size())
                    return false;
                const auto [End, Error] = std::from_chars(Raw.data() + I + 1, Raw.data() + I + 5, Code, 16);
                if (Error != std::errc() || End != Raw.data() + I + 5 || QChar::isSurrogate(Code))
                    return false;
                Out[N++] = QChar(char16_t(Code));
                I += 4;
                break;
            }
            default: return false;
            }
        }
        Text.truncate(N);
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
    std::vector<TMember> FMembers;
};

} // namespace

std::optional<TSongPage> ReadSongPage(QByteArrayView Reply)
{
    return TPageReader(Reply).Page();
}
