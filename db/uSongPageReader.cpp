#include "db/uSongPageReader.h"

#include "db/uJsonTextReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

namespace {

// A page reply as the server writes it: the head up to the last id, then the content.
constexpr std::string_view PageHead = "{\"code\":\"ok\",\"data\":{\"error\":\"\",\"lastId\":";
constexpr std::string_view PageContent = ",\"content\":[";

class TPageReader : private TJsonTextReader
{
public:
    TPageReader(QByteArrayView Text, TSongTextPool *Pool) : TJsonTextReader(Text), FPool(Pool) {}

    std::optional<TSongPage> Songs()
    {
        TSongPage Result;
        const bool Read = Envelope(Result.LastId, Result.Eof, [&] {
            auto Song = std::make_unique<TDBSong>();
            if (!Record(*Song))
                return std::optional<int>();
            const int Id = Song->Id;
            if (Id >= 0)
                Result.Songs.push_back(std::move(Song));
            return std::optional(Id);
        });
        return Read ? std::optional(std::move(Result)) : std::nullopt;
    }

    std::optional<TRecordPage<TDBArtistData>> Artists()
    {
        return Flat(TDBArtistData(), [](TDBArtistData &Artist, std::string_view Name, const QString *Text, qint64 N) {
            if (Name == "name")
                Artist.Name = Text ? *Text : QString();
            else if (Name == "alias1")
                Artist.Alias1 = Text ? -1 : ToInt(N, -1);
            else if (Name == "alias2")
                Artist.Alias2 = Text ? -1 : ToInt(N, -1);
            else if (Name == "freqGroup")
                Artist.FreqGroup = Text ? -1 : ToInt(N, -1);
        });
    }

    // The frame alone: the head, and the tail that says whether more pages follow.
    std::optional<TPageFrame> Frame()
    {
        TPageFrame Result;
        qint64 LastId = 0;
        if (!Literal(PageHead) || !Integer(LastId) || !Literal(PageContent) || ToInt(LastId, -1) != LastId)
            return std::nullopt;
        const std::string_view Text(FText.data(), size_t(FText.size()));
        Result.Eof = Text.ends_with("],\"eof\":true}}");
        if (!Result.Eof && !Text.ends_with("],\"eof\":false}}"))
            return std::nullopt;
        Result.LastId = int(LastId);
        return Result;
    }

    std::optional<TRecordPage<TDBAlbum>> Albums()
    {
        // An album without an artist or a year reads them as 0, as the general reading does.
        TDBAlbum Blank;
        Blank.ArtistId = 0;
        Blank.Year = 0;
        return Flat(Blank, [](TDBAlbum &Album, std::string_view Name, const QString *Text, qint64 N) {
            if (Name == "title")
                Album.Title = Text ? *Text : QString();
            else if (Name == "artistId")
                Album.ArtistId = Text ? 0 : ToInt(N, 0);
            else if (Name == "year")
                Album.Year = Text ? 0 : ToInt(N, 0);
        });
    }

private:
    // The frame of every page; Record reads one record and gives its id (nothing when it
    // cannot). LastId is the id of the page's last record, -1 for none.
    template <class TRecordFn>
    bool Envelope(int &LastId, bool &Eof, const TRecordFn &Record)
    {
        qint64 ServerLastId = 0;
        if (!Literal(PageHead) || !Integer(ServerLastId) || !Literal(PageContent))
            return false;
        LastId = -1;
        if (!Peek(']')) {
            do {
                const std::optional<int> Id = Record();
                if (!Id)
                    return false;
                LastId = *Id;
            } while (Skip(','));
        }
        if (!Literal("],\"eof\":"))
            return false;
        if (Literal("true"))
            Eof = true;
        else if (Literal("false"))
            Eof = false;
        else
            return false;
        return Literal("}}") && AtEnd();
    }

    // A page of records whose members are whole numbers and texts; Set takes each member but the
    // id, with its text or (Text null) its number.
    template <class TRecord, class TSetFn>
    std::optional<TRecordPage<TRecord>> Flat(const TRecord &Blank, const TSetFn &Set)
    {
        TRecordPage<TRecord> Result;
        const bool Read = Envelope(Result.LastId, Result.Eof, [&] {
            auto Record = std::make_unique<TRecord>(Blank);
            std::optional<int> Id = -1;
            const bool Ok = FlatRecord([&](std::string_view Name, const QString *Text, qint64 N) {
                if (Name == "id")
                    Id = Text ? -1 : ToInt(N, -1);
                else
                    Set(*Record, Name, Text, N);
            });
            if (!Ok)
                return std::optional<int>();
            Record->Id = *Id;
            if (*Id >= 0)
                Result.Records.push_back(std::move(Record));
            return Id;
        });
        return Read ? std::optional(std::move(Result)) : std::nullopt;
    }

    // Anything but a whole number or a text (a fraction, null, a nested value) and a repeated
    // member are left to the JSON parser.
    template <class TMemberFn>
    bool FlatRecord(const TMemberFn &Member)
    {
        if (!Skip('{'))
            return false;
        if (Skip('}'))
            return true;
        std::vector<std::string_view> Seen;
        do {
            std::string_view Name;
            if (!PlainName(Name) || !Skip(':') || std::find(Seen.begin(), Seen.end(), Name) != Seen.end())
                return false;
            Seen.push_back(Name);
            if (Peek('"')) {
                QString Text;
                if (!String(Text))
                    return false;
                Member(Name, &Text, 0);
            } else if (qint64 N = 0; Integer(N)) {
                Member(Name, nullptr, N);
            } else {
                return false;
            }
        } while (Skip(','));
        return Skip('}');
    }

    // A member name with its key; Text sets a text member straight (as ReadMember would with
    // a JSON text value), sparing a JSON value of every text.
    struct TMember
    {
        std::string Quoted; // "name":
        int Key = -1;
        bool IsId = false;
        bool Pooled = false;
        void (*Text)(TDBSong &Song, const QString &Value) = nullptr;
    };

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
                const TMember *Member = Expected(Hint);
                if (!Member) {
                    std::string_view Name;
                    if (!PlainName(Name) || !Skip(':'))
                        return false;
                    Member = Find(Name, Hint);
                }
                const int Key = Member->Key;
                // A repeated member is left to the JSON parser, which keeps only one.
                if (Member->IsId ? SeenId : Key >= 0 && (Key >= 64 || (Seen & (quint64(1) << Key))))
                    return false;
                if (Member->IsId)
                    SeenId = true;
                else if (Key >= 0)
                    Seen |= quint64(1) << Key;
                if (!Value(*Member, Song))
                    return false;
            } while (Skip(','));
            if (!Skip('}'))
                return false;
        }
        Song.EndRead();
        return true;
    }

    // Most values are texts and integers of members the song keeps as such: those are set
    // straight, without a JSON value between. An integer out of the int range gives the
    // member's default, as it does when read from a JSON value.
    bool Value(const TMember &Member, TDBSong &Song)
    {
        const int Key = Member.Key;
        if (Peek('"') && !Member.IsId) {
            QString Text;
            if (!String(Text, Member.Pooled))
                return false;
            if (Member.Text)
                Member.Text(Song, Text);
            else if (Key >= 0)
                Song.ReadMember(Key, QJsonValue(Text));
            return true;
        }
        int Default = -1;
        int *Field = Member.IsId ? &Song.Id : Key >= 0 ? Song.IntMember(Key, Default) : nullptr;
        if (qint64 N = 0; Field && Integer(N)) {
            *Field = ToInt(N, Default);
            return true;
        }
        QJsonValue Value;
        if (!ReadValue(Value))
            return false;
        if (Member.IsId)
            Song.Id = Value.toInt(-1);
        else if (Key >= 0)
            Song.ReadMember(Key, Value);
        return true;
    }

    // Records list their members in the same order: after one member the next one is nearly
    // always the next of the list, and its name is checked in one comparison.
    const TMember *Expected(int &Hint)
    {
        if (Hint >= int(FMembers.size()) || !Literal(FMembers[size_t(Hint)].Quoted))
            return nullptr;
        return &FMembers[size_t(Hint++)];
    }

    const TMember *Find(std::string_view Name, int &Hint)
    {
        const std::string Quoted = '"' + std::string(Name) + "\":";
        for (size_t I = 0; I < FMembers.size(); ++I)
            if (FMembers[I].Quoted == Quoted) {
                Hint = int(I) + 1;
                return &FMembers[I];
            }
        TMember Member;
        Member.Quoted = Quoted;
        Member.IsId = Name == "id";
        Member.Key = Member.IsId ? -1 : TDBSong::MemberKey(Name);
        const TTextMember *Text = TextMember(Name);
        Member.Text = Text ? Text->Setter : nullptr;
        Member.Pooled = Text && Text->Pooled;
        FMembers.push_back(std::move(Member));
        Hint = int(FMembers.size());
        return &FMembers.back();
    }

    using TTextSetter = void (*)(TDBSong &Song, const QString &Value);
    // Pooled: texts that repeat across a library (folders, categories, people, companies);
    // titles, file names and codes are mostly distinct and would only fill the pool.
    struct TTextMember
    {
        std::string_view Name;
        TTextSetter Setter;
        bool Pooled;
    };
    static const TTextMember *TextMember(std::string_view Name)
    {
        static const TTextMember Members[] = {
            {"compress", [](TDBSong &S, const QString &V) { S.Details.Compress = V; }, true},
            {"quality", [](TDBSong &S, const QString &V) { S.Details.Quality = V; }, true},
            {"path", [](TDBSong &S, const QString &V) { S.Details.Path = V; }, true},
            {"fileName", [](TDBSong &S, const QString &V) { S.Details.FileName = V; }, false},
            {"code", [](TDBSong &S, const QString &V) { S.Details.Code = V; }, false},
            {"ownerId", [](TDBSong &S, const QString &V) { S.Details.OwnerId = V; }, true},
            {"title", [](TDBSong &S, const QString &V) { S.Title = V; }, false},
            {"info", [](TDBSong &S, const QString &V) { S.Song_Info = V; }, false},
            {"songCategoryId", [](TDBSong &S, const QString &V) { S.Category = V; }, true},
            {"composer", [](TDBSong &S, const QString &V) { S.ZAIKS.Composer = V; }, true},
            {"producer", [](TDBSong &S, const QString &V) { S.ZAIKS.Producer = V; }, true},
            {"author", [](TDBSong &S, const QString &V) { S.ZAIKS.Author = V; }, true},
            {"company", [](TDBSong &S, const QString &V) { S.ZAIKS.Company = V; }, true},
        };
        for (const TTextMember &Member : Members)
            if (Member.Name == Name)
                return &Member;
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
    // Pooled texts equal to one read before share its string.
    bool String(QString &Text, bool Pooled = false)
    {
        QByteArrayView Raw;
        bool Plain = true;
        if (!RawString(Raw, Plain))
            return false;
        if (!Pooled || !FPool)
            return Decode(Raw, Plain, Text);
        if (const QString *Known = FPool->Find(Raw)) {
            Text = *Known;
            return true;
        }
        if (!Decode(Raw, Plain, Text))
            return false;
        FPool->Add(Raw, Text);
        return true;
    }

    bool RawString(QByteArrayView &Raw, bool &Plain)
    {
        ++FPos;
        const qsizetype Start = FPos;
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
        Raw = FText.sliced(Start, FPos - Start);
        ++FPos;
        return true;
    }

    static bool Decode(QByteArrayView Raw, bool Plain, QString &Text)
    {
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
        if (qint64 N = 0; Integer(N)) {
            Value = QJsonValue(N);
            return true;
        }
        double D = 0;
        if (!TJsonTextReader::Number(D))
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

    TSongTextPool *FPool;
    std::vector<TMember> FMembers;
};

} // namespace

std::optional<TPageFrame> PeekPageFrame(QByteArrayView Reply)
{
    return TPageReader(Reply, nullptr).Frame();
}

std::optional<TSongPage> ReadSongPage(QByteArrayView Reply, TSongTextPool *Pool)
{
    return TPageReader(Reply, Pool).Songs();
}

std::optional<TRecordPage<TDBArtistData>> ReadArtistPage(QByteArrayView Reply)
{
    return TPageReader(Reply, nullptr).Artists();
}

std::optional<TRecordPage<TDBAlbum>> ReadAlbumPage(QByteArrayView Reply)
{
    return TPageReader(Reply, nullptr).Albums();
}

const QString *TSongTextPool::Find(QByteArrayView Raw) const
{
    const auto It = FTexts.constFind(QByteArray::fromRawData(Raw.data(), Raw.size()));
    return It == FTexts.constEnd() ? nullptr : &It.value();
}

void TSongTextPool::Add(QByteArrayView Raw, const QString &Text)
{
    // A library whose "shared" texts all differ must not keep a second copy of all of them.
    if (FTexts.size() < MaxTexts)
        FTexts.insert(Raw.toByteArray(), Text);
}
