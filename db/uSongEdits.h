#pragma once

#include "db/uDBSong.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <map>

class TDBSongsModule;

// Storing edits of library songs. The server replaces a whole song with what it is sent, so an
// edit always sends the complete record; and the library keeps the old values until the server
// has confirmed, so that a refused edit leaves nothing changed behind.

// Sends the edited copy of a library song and, once the server confirmed it, copies it into the
// library song (names refreshed). False when the server refused (the module has reported why)
// or the song has left the library.
bool StoreEditedSong(TDBSongsModule &Module, const TDBSong &Edited);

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
