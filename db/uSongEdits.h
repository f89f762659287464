#pragma once

#include "db/uDBSong.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>

class TDBSongsModule;

// Storing edits of library songs. The server replaces a whole song with what it is sent, so an
// edit always sends the complete record; and the library keeps the old values until the server
// has confirmed, so that a refused edit leaves nothing changed behind.

// Sends the edited copy of a library song and, once the server confirmed it, copies it into the
// library song (names refreshed). False when the server refused (the module has reported why)
// or the song has left the library.
bool StoreEditedSong(TDBSongsModule &Module, const TDBSong &Edited);

// The field a song record's check sends the editor to first.
enum class TSongRecordField { None, Artist, Title, Time };

struct TSongRecordCheck
{
    // Every fault, one sentence a line; empty when the record may be stored.
    QString Message;
    TSongRecordField First = TSongRecordField::None;
};

// The checks of a song record before it is stored: an artist and a title, and a play time
// where one is needed (an import candidate takes its time from its file). A missing time is
// pointed at first, as it sits on a page of its own.
TSongRecordCheck CheckSongRecord(const QString &Artist, const QString &Title, const QString &TimeText, bool NeedsTime);

enum class TNewSongResult { Stored, Duplicate, Refused };

// A new song: a Duplicate when the artist already has a song of that title (nothing is sent);
// otherwise sent, awaited, and Stored with NewId the id the library now holds it under.
// Refused when the server did not store it (the module has reported why).
TNewSongResult StoreNewSong(TDBSongsModule &Module, std::unique_ptr<TDBSong> Song, int &NewId);

// The properties the many-songs edit can set.
enum class TMultiEditField {
    Category,
    Info,
    Label1,
    Label2,
    Year,
    Type,
    Tempo,
    TempoIn,
    TempoOut,
    Vocal,
    Atmosphere,
    Language,
    TimeRest,
    TimeRest2,
    TimeRest3,
    FreqGroup,
    Quality,
    Compress,
    Mode,
    Path,
    Frequency,
    Code,
};

// The toggled properties of a many-songs edit and their new values (texts for the text
// properties, whole numbers for the rest).
class TSongsMultiEdit
{
public:
    // Songs are sent in requests of this many.
    static constexpr int BatchSize = 100;

    void Set(TMultiEditField Field, const QVariant &Value) { FValues[Field] = Value; }
    bool IsEmpty() const { return FValues.empty(); }
    bool Has(TMultiEditField Field) const { return FValues.count(Field) > 0; }

    // Sets on Song every toggled property whose value differs; true when any did.
    bool Apply(TDBSong &Song) const;
    // Edits the library songs of Ids: the changed ones are sent as whole records ("updateSongs",
    // awaited, BatchSize per request) and copied into the library once confirmed. The number of
    // songs stored; songs that left the library or did not change are skipped.
    int Store(TDBSongsModule &Module, const QList<int> &Ids) const;

private:
    std::map<TMultiEditField, QVariant> FValues;
};
