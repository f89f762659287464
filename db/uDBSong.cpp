/*
 * Copies and allocates library songs and converts them between their fields and JSON. Reading has
 * two entries built on the same steps: FromJSON walks a parsed object, while a reader of raw text
 * calls BeginRead, then MemberKey and ReadMember for each member, then EndRead. Both name lookups
 * draw on the one table in SongKeys, and ReadMember asks IntMember first, so whole-number fields
 * need no case of their own. ToJSON spells the names out separately, so a new member has to be
 * added there, in the key enum, in the table, in one of the two switches and in the copy
 * assignment.
 */
#include "db/uDBSong.h"

#include "core/uArUtils.h"
#include "db/uJSONObjWriter.h"
#include "db/uRecordPool.h"

#include <QHash>

#include <algorithm>
#include <string>
#include <vector>
#include <QJsonArray>

// A plain scan that stops at the first match, which is also the only one, because SetValue never
// appends a name this finds.
qsizetype TAddFields::IndexOf(const QString &Name) const
{
    for (qsizetype I = 0; I < FItems.size(); ++I)
        if (FItems.at(I).Name.compare(Name, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

QString TAddFields::Value(const QString &Name) const
{
    const qsizetype I = IndexOf(Name);
    // A missing name and a stored empty value both come back as an empty string; IndexOf tells
    // them apart.
    return I < 0 ? QString() : FItems.at(I).Value;
}

// Only the value is overwritten, so the first spelling of a name stays: setting "Mood" and then
// "MOOD" leaves one pair, named "Mood", with the second value.
void TAddFields::SetValue(const QString &Name, const QString &Value)
{
    const qsizetype I = IndexOf(Name);
    if (I < 0)
        FItems.append({Name, Value});
    else
        FItems[I].Value = Value;
}

// An unknown name is ignored. Pairs after the removed one move down by one index, so indexes taken
// earlier no longer hold.
void TAddFields::Remove(const QString &Name)
{
    const qsizetype I = IndexOf(Name);
    if (I >= 0)
        FItems.removeAt(I);
}

namespace {

// Never destroyed: songs may still be freed while the program's statics go down.
TRecordPool &SongPool()
{
    // Built on the first call, so a song created while other statics are still being set up finds
    // the pool ready.
    static TRecordPool *Pool = new TRecordPool(sizeof(TDBSong));
    return *Pool;
}

} // namespace

// The pool hands out blocks of exactly one TDBSong, so a larger derived object must not take one;
// the size alone decides.
void *TDBSong::operator new(std::size_t Size)
{
    return Size == sizeof(TDBSong) ? SongPool().Take() : ::operator new(Size);
}

// Has to make the same size test as operator new, so that each block goes back to where it was
// taken from.
void TDBSong::operator delete(void *Song, std::size_t Size)
{
    if (Size == sizeof(TDBSong))
        SongPool().Give(Song);
    else
        ::operator delete(Song);
}

// Goes through the assignment, which keeps the list of copied fields in one place.
TDBSong::TDBSong(const TDBSong &Other)
{
    *this = Other;
}

// Written by hand because the unique_ptr to the additional fields cannot be copied by default. A
// field added to the class must be added here too, or copies silently keep their old or default
// value for it.
TDBSong &TDBSong::operator=(const TDBSong &Other)
{
    if (this == &Other)
        return *this;
    Id = Other.Id;
    Title = Other.Title;
    Art_Id = Other.Art_Id;
    Album_Id = Other.Album_Id;
    Song_Info = Other.Song_Info;
    Label1_Id = Other.Label1_Id;
    Label2_Id = Other.Label2_Id;
    Song_Time = Other.Song_Time;
    SYear = Other.SYear;
    Time_Rest = Other.Time_Rest;
    Time_Rest2 = Other.Time_Rest2;
    Time_Rest3 = Other.Time_Rest3;
    Freq_Rest = Other.Freq_Rest;
    Category = Other.Category;
    Cues = Other.Cues;
    Chars = Other.Chars;
    ZAIKS = Other.ZAIKS;
    Details = Other.Details;
    Art_Name = Other.Art_Name;
    Album_Title = Other.Album_Title;
    LabValue1 = Other.LabValue1;
    LabValue2 = Other.LabValue2;
    LastPlayDate = Other.LastPlayDate;
    PlayCount = Other.PlayCount;
    // The list is duplicated, so the two songs can change theirs independently. When Other has
    // none, a list this song had is dropped.
    FAddFields = Other.FAddFields ? std::make_unique<TAddFields>(*Other.FAddFields) : nullptr;
    return *this;
}

// The list is allocated on first use, so a song without additional fields carries just a null
// pointer. The reference ends with the list: SetAddFields, ClearAddFields, assigning to the song
// and BeginRead all replace or free it.
TAddFields &TDBSong::EnsureAddFields()
{
    if (!FAddFields)
        FAddFields = std::make_unique<TAddFields>();
    return *FAddFields;
}

// The copy is complete before the old list is freed, so List may be this song's own. An empty List
// still leaves HasAddFields true.
void TDBSong::SetAddFields(const TAddFields &List)
{
    FAddFields = std::make_unique<TAddFields>(List);
}

// The last argument of WriteInt is the value that is left out, so it has to agree with what
// reading assumes for an absent member; mode, for instance, uses 0 here and in IntMember, where
// most others use -1.
QJsonObject TDBSong::ToJSON() const
{
    TJSONObjWriter W;
    W.WriteStr(QStringLiteral("compress"), Details.Compress);
    W.WriteInt(QStringLiteral("frequency"), Details.Frequency, -1);
    W.WriteInt(QStringLiteral("mode"), Details.Mode, 0);
    W.WriteStr(QStringLiteral("quality"), Details.Quality);
    W.WriteStr(QStringLiteral("path"), Details.Path);
    W.WriteStr(QStringLiteral("fileName"), Details.FileName);
    W.WriteStr(QStringLiteral("code"), Details.Code);
    W.WriteStr(QStringLiteral("ownerId"), Details.OwnerId);
    W.WriteFloat(QStringLiteral("createDate"), 0, Details.CreateDate);
    W.WriteInt(QStringLiteral("intro"), Cues.Intro, -1);
    W.WriteInt(QStringLiteral("outro"), Cues.Outro, -1);
    W.WriteInt(QStringLiteral("fadeIn"), Cues.FadeIn, -1);
    W.WriteInt(QStringLiteral("fadeOut"), Cues.FadeOut, -1);
    W.WriteInt(QStringLiteral("mix"), Cues.Mix, -1);
    W.WriteInt(QStringLiteral("nBegin"), Cues.NBegin, -1);
    W.WriteInt(QStringLiteral("nEnd"), Cues.NEnd, -1);
    W.WriteInt(QStringLiteral("typeId"), Chars.TypeId, -1);
    W.WriteInt(QStringLiteral("tempoId"), Chars.TempoId, -1);
    W.WriteInt(QStringLiteral("tempoInId"), Chars.TempoInId, -1);
    W.WriteInt(QStringLiteral("tempoOutId"), Chars.TempoOutId, -1);
    W.WriteInt(QStringLiteral("languageId"), Chars.LanguageId, -1);
    W.WriteInt(QStringLiteral("atmosphereId"), Chars.AtmosphereId, -1);
    W.WriteInt(QStringLiteral("vocalId"), Chars.VocalId, -1);
    W.WriteStr(QStringLiteral("title"), Title);
    W.WriteInt(QStringLiteral("artistId"), Art_Id, -1);
    W.WriteInt(QStringLiteral("albumId"), Album_Id, -1);
    W.WriteStr(QStringLiteral("info"), Song_Info);
    W.WriteInt(QStringLiteral("label1"), Label1_Id, -1);
    W.WriteInt(QStringLiteral("label2"), Label2_Id, -1);
    // A time of 0 is written, as it differs from -1; an unset time of -1 is left out and reads
    // back as 0.
    W.WriteInt(QStringLiteral("playTime"), Song_Time, -1);
    W.WriteInt(QStringLiteral("year"), SYear, -1);
    W.WriteInt(QStringLiteral("timeRest"), Time_Rest, -1);
    W.WriteInt(QStringLiteral("timeRest2"), Time_Rest2, -1);
    W.WriteInt(QStringLiteral("timeRest3"), Time_Rest3, -1);
    W.WriteInt(QStringLiteral("freqGroup"), Freq_Rest, -1);
    W.WriteStr(QStringLiteral("songCategoryId"), Category);
    W.WriteStr(QStringLiteral("composer"), ZAIKS.Composer);
    W.WriteStr(QStringLiteral("producer"), ZAIKS.Producer);
    W.WriteStr(QStringLiteral("author"), ZAIKS.Author);
    W.WriteStr(QStringLiteral("company"), ZAIKS.Company);
    W.WriteInt(QStringLiteral("publYear"), ZAIKS.PublYear, -1);
    if (FAddFields) {
        QJsonArray Fields;
        // An array of small objects, not one object keyed by name, because a QJsonObject would
        // sort the names and lose the insertion order.
        for (const auto &Item : FAddFields->Items())
            Fields.append(QJsonObject{{QStringLiteral("n"), Item.Name}, {QStringLiteral("v"), Item.Value}});
        W.WriteObj(QStringLiteral("addFields"), Fields);
    }
    // SongKeys has no entry for this name, so reading the result into another song leaves that
    // song's id alone.
    W.WriteInt(QStringLiteral("id"), Id, -1);
    return W.GetObject();
}

namespace {
// Keys start at 0, so the -1 from MemberKey never equals one. They pass through the class
// interface as plain int since this enum is local, and the numbers themselves are not written to
// the JSON, so their order is free.
enum TSongKey {
    skCompress,
    skFrequency,
    skMode,
    skQuality,
    skPath,
    skFileName,
    skCode,
    skOwnerId,
    skCreateDate,
    skIntro,
    skOutro,
    skFadeIn,
    skFadeOut,
    skMix,
    skNBegin,
    skNEnd,
    skTypeId,
    skTempoId,
    skTempoInId,
    skTempoOutId,
    skLanguageId,
    skAtmosphereId,
    skVocalId,
    skTitle,
    skArtistId,
    skAlbumId,
    skInfo,
    skLabel1,
    skLabel2,
    skPlayTime,
    skYear,
    skTimeRest,
    skTimeRest2,
    skTimeRest3,
    skFreqGroup,
    skCategory,
    skComposer,
    skProducer,
    skAuthor,
    skCompany,
    skPublYear,
    skAddFields
};

// Built once, on first use, and constant afterwards. Names match by exact letter case, so "Title"
// is not found where "title" is.
const QHash<QString, TSongKey> &SongKeys()
{
    static const QHash<QString, TSongKey> Keys = {
        {QStringLiteral("compress"), skCompress},
        {QStringLiteral("frequency"), skFrequency},
        {QStringLiteral("mode"), skMode},
        {QStringLiteral("quality"), skQuality},
        {QStringLiteral("path"), skPath},
        {QStringLiteral("fileName"), skFileName},
        {QStringLiteral("code"), skCode},
        {QStringLiteral("ownerId"), skOwnerId},
        {QStringLiteral("createDate"), skCreateDate},
        {QStringLiteral("intro"), skIntro},
        {QStringLiteral("outro"), skOutro},
        {QStringLiteral("fadeIn"), skFadeIn},
        {QStringLiteral("fadeOut"), skFadeOut},
        {QStringLiteral("mix"), skMix},
        {QStringLiteral("nBegin"), skNBegin},
        {QStringLiteral("nEnd"), skNEnd},
        {QStringLiteral("typeId"), skTypeId},
        {QStringLiteral("tempoId"), skTempoId},
        {QStringLiteral("tempoInId"), skTempoInId},
        {QStringLiteral("tempoOutId"), skTempoOutId},
        {QStringLiteral("languageId"), skLanguageId},
        {QStringLiteral("atmosphereId"), skAtmosphereId},
        {QStringLiteral("vocalId"), skVocalId},
        {QStringLiteral("title"), skTitle},
        {QStringLiteral("artistId"), skArtistId},
        {QStringLiteral("albumId"), skAlbumId},
        {QStringLiteral("info"), skInfo},
        {QStringLiteral("label1"), skLabel1},
        {QStringLiteral("label2"), skLabel2},
        {QStringLiteral("playTime"), skPlayTime},
        {QStringLiteral("year"), skYear},
        {QStringLiteral("timeRest"), skTimeRest},
        {QStringLiteral("timeRest2"), skTimeRest2},
        {QStringLiteral("timeRest3"), skTimeRest3},
        {QStringLiteral("freqGroup"), skFreqGroup},
        {QStringLiteral("songCategoryId"), skCategory},
        {QStringLiteral("composer"), skComposer},
        {QStringLiteral("producer"), skProducer},
        {QStringLiteral("author"), skAuthor},
        {QStringLiteral("company"), skCompany},
        {QStringLiteral("publYear"), skPublYear},
        {QStringLiteral("addFields"), skAddFields},
    };
    return Keys;
}

void ReadAddFields(const QJsonArray &Arr, TDBSong &Song)
{
    // Leaving before EnsureAddFields keeps HasAddFields false for a song whose array is empty or,
    // through toArray, not an array at all.
    if (Arr.isEmpty())
        return;
    TAddFields &Fields = Song.EnsureAddFields();
    for (const QJsonValue &V : Arr) {
        const QJsonObject Item = V.toObject();
        // SetValue merges names differing only in case: "Mood" = "a" followed by "mood" = "b"
        // gives the single pair "Mood" = "b".
        Fields.SetValue(Item.value(QStringLiteral("n")).toString(), Item.value(QStringLiteral("v")).toString());
    }
}
} // namespace

// Replaces the whole object, so the looked-up names, the play statistics and the additional fields
// are reset as well and must be filled in after reading.
void TDBSong::BeginRead()
{
    // Start from the reading defaults: an absent member reads as its default.
    const int KeepId = Id;
    *this = TDBSong(KeepId);
    // The constructor leaves -1 here, but an absent play time reads as 0, the same default
    // IntMember gives for this key.
    Song_Time = 0;
}

// The pointer leads into this song, so it lasts only as long as the song does. For a key of
// another kind Default is left as the caller set it.
int *TDBSong::IntMember(int Key, int &Default)
{
    switch (TSongKey(Key)) {
    case skFrequency: Default = -1; return &Details.Frequency;
    case skMode: Default = 0; return &Details.Mode;
    case skIntro: Default = -1; return &Cues.Intro;
    case skOutro: Default = -1; return &Cues.Outro;
    case skFadeIn: Default = -1; return &Cues.FadeIn;
    case skFadeOut: Default = -1; return &Cues.FadeOut;
    case skMix: Default = -1; return &Cues.Mix;
    case skNBegin: Default = -1; return &Cues.NBegin;
    case skNEnd: Default = -1; return &Cues.NEnd;
    case skTypeId: Default = -1; return &Chars.TypeId;
    case skTempoId: Default = -1; return &Chars.TempoId;
    case skTempoInId: Default = -1; return &Chars.TempoInId;
    case skTempoOutId: Default = -1; return &Chars.TempoOutId;
    case skLanguageId: Default = -1; return &Chars.LanguageId;
    case skAtmosphereId: Default = -1; return &Chars.AtmosphereId;
    case skVocalId: Default = -1; return &Chars.VocalId;
    case skArtistId: Default = -1; return &Art_Id;
    case skAlbumId: Default = -1; return &Album_Id;
    case skLabel1: Default = -1; return &Label1_Id;
    case skLabel2: Default = -1; return &Label2_Id;
    case skPlayTime: Default = 0; return &Song_Time;
    case skYear: Default = -1; return &SYear;
    case skTimeRest: Default = -1; return &Time_Rest;
    case skTimeRest2: Default = -1; return &Time_Rest2;
    case skTimeRest3: Default = -1; return &Time_Rest3;
    case skFreqGroup: Default = -1; return &Freq_Rest;
    case skPublYear: Default = -1; return &ZAIKS.PublYear;
    default: return nullptr;
    }
}

void TDBSong::ReadMember(int Key, const QJsonValue &V)
{
    // toInt falls back to Default for anything but a whole number in int range: a frequency given
    // as the string "44100" or as 3.5 becomes -1.
    if (int Default = -1; int *Field = IntMember(Key, Default)) {
        *Field = V.toInt(Default);
        return;
    }
    switch (TSongKey(Key)) {
    case skCompress: Details.Compress = V.toString(); break;
    case skQuality: Details.Quality = V.toString(); break;
    case skPath: Details.Path = V.toString(); break;
    case skFileName: Details.FileName = V.toString(); break;
    case skCode: Details.Code = V.toString(); break;
    case skOwnerId: Details.OwnerId = V.toString(); break;
    case skCreateDate: Details.CreateDate = V.toDouble(0); break;
    case skTitle: Title = V.toString(); break;
    case skInfo: Song_Info = V.toString(); break;
    case skCategory: Category = V.toString(); break;
    case skComposer: ZAIKS.Composer = V.toString(); break;
    case skProducer: ZAIKS.Producer = V.toString(); break;
    case skAuthor: ZAIKS.Author = V.toString(); break;
    case skCompany: ZAIKS.Company = V.toString(); break;
    case skAddFields: ReadAddFields(V.toArray(), *this); break;
    default: break;
    }
}

// Runs after the last member because the year fallback needs both years, whichever of them came
// first in the text.
void TDBSong::EndRead()
{
    // A creation date in the future is a broken clock or a broken file, never a real date.
    if (Details.CreateDate != 0 && DecodeDate(Details.CreateDate).year() > QDate::currentDate().year())
        Details.CreateDate = 0;
    // With no year and a publYear of 1987 the song gets 1987; with neither it ends up at -1.
    if (SYear < 1)
        SYear = ZAIKS.PublYear;
}

void TDBSong::FromJSON(const QJsonObject &Obj)
{
    // One pass over the members is much cheaper than looking each of forty keys up, which
    // matters when a whole library is loaded.
    BeginRead();
    for (auto It = Obj.constBegin(); It != Obj.constEnd(); ++It) {
        // Names outside the table are passed over, so additional members in the object do no harm
        // to the read.
        const auto Key = SongKeys().constFind(It.key());
        if (Key != SongKeys().constEnd())
            ReadMember(int(*Key), It.value());
    }
    EndRead();
}

// Finds the same names as the SongKeys lookup in FromJSON, since the sorted list is filled from
// that table.
int TDBSong::MemberKey(std::string_view Name)
{
    // The member names sorted once, for lookups without making a string of every name read.
    static const std::vector<std::pair<std::string, int>> Sorted = [] {
        std::vector<std::pair<std::string, int>> List;
        for (auto It = SongKeys().constBegin(); It != SongKeys().constEnd(); ++It)
            List.emplace_back(It.key().toStdString(), int(It.value()));
        std::sort(List.begin(), List.end());
        return List;
    }();
    // The search needs the comparison to order names as the sort did; both compare the raw bytes
    // of the strings.
    const auto It =
        std::lower_bound(Sorted.begin(), Sorted.end(), Name,
                         [](const std::pair<std::string, int> &E, std::string_view N) { return E.first < N; });
    // lower_bound gives the first entry not below Name, which may be a different one: "fade" lands
    // on "fadeIn" and so yields -1, as does a name past the last entry.
    return It != Sorted.end() && It->first == Name ? It->second : -1;
}

QString TDBSong::STypeStr() const
{
    return CharOptionNameOrEmpty(TCharKind::Type, Chars.TypeId);
}
QString TDBSong::TempoStr() const
{
    return CharOptionNameOrEmpty(TCharKind::Tempo, Chars.TempoId);
}
// The start and end tempos are looked up among the same Tempo options as the whole-song tempo;
// only the id differs.
QString TDBSong::TempoInStr() const
{
    return CharOptionNameOrEmpty(TCharKind::Tempo, Chars.TempoInId);
}
QString TDBSong::TempoOutStr() const
{
    return CharOptionNameOrEmpty(TCharKind::Tempo, Chars.TempoOutId);
}
QString TDBSong::LanguageStr() const
{
    return CharOptionNameOrEmpty(TCharKind::Language, Chars.LanguageId);
}
QString TDBSong::AtmosphereStr() const
{
    return CharOptionNameOrEmpty(TCharKind::Atmosphere, Chars.AtmosphereId);
}
QString TDBSong::VocalStr() const
{
    return CharOptionNameOrEmpty(TCharKind::Vocal, Chars.VocalId);
}
