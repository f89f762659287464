#pragma once

#include "core/uTDateTime.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <map>
#include <string_view>
#include <memory>

// Free additional fields of a song: name-value pairs in insertion order, names compared
// without regard to letter case.
class TAddFields
{
public:
    struct TItem
    {
        QString Name;
        QString Value;
        bool operator==(const TItem &) const = default;
    };

    qsizetype Count() const { return FItems.size(); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    const TItem &Item(qsizetype Index) const { return FItems.at(Index); }
    const QList<TItem> &Items() const { return FItems; }
    qsizetype IndexOf(const QString &Name) const;
    QString Value(const QString &Name) const;
    // Replaces the value of an existing name (keeping its place) or appends the pair.
    void SetValue(const QString &Name, const QString &Value);
    void Remove(const QString &Name);
    void Clear() { FItems.clear(); }
    bool operator==(const TAddFields &) const = default;

private:
    QList<TItem> FItems;
};

struct TDBSongCues
{
    int Intro = -1;
    int Outro = -1;
    int FadeIn = -1;
    int FadeOut = -1;
    int Mix = -1;
    int NBegin = -1;
    int NEnd = -1;
};

// Option ids of the characteristic kinds: type (0), tempo (2, whole song, start, end),
// language (4), mood (1), vocal (3).
struct TDBSongChars
{
    int TypeId = -1;
    int TempoId = -1;
    int TempoInId = -1;
    int TempoOutId = -1;
    int LanguageId = -1;
    int AtmosphereId = -1;
    int VocalId = -1;
};

struct TDBZAIKSData
{
    QString Composer;
    QString Author;
    QString Producer;
    QString Company;
    int PublYear = -1;
};

struct TDBSongDetails
{
    QString Compress;
    int Frequency = -1;
    int Mode = 0;
    QString Quality;
    QString Path;
    QString FileName;
    QString Code;
    QString OwnerId;
    TDateTime CreateDate = 0;
};

// A library song as kept in memory (one per song of the library, so it stays compact: no JSON
// kept, only plain fields) and its JSON form as exchanged with the database server. The JSON
// form leaves out every member that holds its default; an absent member reads as the default.
class TDBSong
{
public:
    explicit TDBSong(int AId = -1) : Id(AId) {}
    TDBSong(const TDBSong &Other);
    TDBSong &operator=(const TDBSong &Other);
    TDBSong(TDBSong &&Other) noexcept = default;
    TDBSong &operator=(TDBSong &&Other) noexcept = default;

    // Songs come from a pool of their own (see uRecordPool.h); records of derived classes, of
    // another size, from the general heap.
    static void *operator new(std::size_t Size);
    static void operator delete(void *Song, std::size_t Size);

    QJsonObject ToJSON() const;
    // Sets every field except the id, which the caller gave at creation.
    void FromJSON(const QJsonObject &Obj);
    // FromJSON member by member, for readers of the JSON text: BeginRead, ReadMember for each
    // member in order, EndRead. MemberKey is the key ReadMember takes, -1 for a name that is
    // no song member (ignored, as FromJSON ignores it).
    void BeginRead();
    static int MemberKey(std::string_view Name);
    void ReadMember(int Key, const QJsonValue &Value);
    // The whole-number field of a member key and its default, which a value out of the int
    // range reads as; nullptr for members of other kinds.
    int *IntMember(int Key, int &Default);
    void EndRead();

    TAddFields &EnsureAddFields();
    void SetAddFields(const TAddFields &List);
    const TAddFields *AddFields() const { return FAddFields.get(); }
    bool HasAddFields() const { return bool(FAddFields); }
    void ClearAddFields() { FAddFields.reset(); }

    int Song_Id() const { return Id; }
    TDateTime CreateDate() const { return Details.CreateDate; }

    // Display names of the characteristic options; empty for id -1.
    QString STypeStr() const;
    QString TempoStr() const;
    QString TempoInStr() const;
    QString TempoOutStr() const;
    QString LanguageStr() const;
    QString AtmosphereStr() const;
    QString VocalStr() const;

    int Id;
    QString Title;
    int Art_Id = -1;
    int Album_Id = -1;
    QString Song_Info;
    int Label1_Id = -1;
    int Label2_Id = -1;
    int Song_Time = -1;
    int SYear = -1;
    int Time_Rest = -1;
    int Time_Rest2 = -1;
    int Time_Rest3 = -1;
    int Freq_Rest = -1;
    QString Category;
    TDBSongCues Cues;
    TDBSongChars Chars;
    TDBZAIKSData ZAIKS;
    TDBSongDetails Details;

    // Looked up from the artist, album and label lists; never sent.
    QString Art_Name;
    QString Album_Title;
    QString LabValue1;
    QString LabValue2;
    // Set by the play statistics; never sent.
    TDateTime LastPlayDate = 0;
    int PlayCount = 0;

private:
    std::unique_ptr<TAddFields> FAddFields;
};

// The library's songs keyed (and ordered) by id, owning them.
using TDBSongList = std::map<int, std::unique_ptr<TDBSong>>;
