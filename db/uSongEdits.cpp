/*
 * Checks song records and sends new or changed ones to the server. Single and many-songs edits
 * work on copies and call ReplaceStoredSong only after SyncRequest has succeeded. A many-songs
 * edit runs in two stages: it copies and changes the songs under the library lock, then sends them
 * in batches with the lock released.
 */
#include "db/uSongEdits.h"

#include "db/uDBSongsModule.h"

#include <QDir>
#include <QJsonArray>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Tells whether the value really changed, so that Apply can report songs that need no sending.
template <typename T>
bool Assign(T &Target, const T &Value)
{
    if (Target == Value)
        return false;
    Target = Value;
    return true;
}

} // namespace

// Blanks count as empty, and the time is tested only for being present, not for its format. First
// prefers the time, then the artist, then the title: with all three missing, Message has three
// sentences and First is Time.
TSongRecordCheck CheckSongRecord(const QString &Artist, const QString &Title, const QString &TimeText, bool NeedsTime)
{
    TSongRecordCheck Check;
    if (Artist.trimmed().isEmpty()) {
        Check.Message += QStringLiteral("Pole \"Wykonawca\" nie może być puste.\r\n");
        Check.First = TSongRecordField::Artist;
    }
    if (Title.trimmed().isEmpty()) {
        Check.Message += QStringLiteral("Pole \"Tytuł\" nie może być puste.\r\n");
        if (Check.First == TSongRecordField::None)
            Check.First = TSongRecordField::Title;
    }
    if (NeedsTime && TimeText.trimmed().isEmpty()) {
        Check.Message += QStringLiteral("Pole \"Czas\" musi być wypełnione.");
        Check.First = TSongRecordField::Time;
    }
    return Check;
}

TNewSongResult StoreNewSong(TDBSongsModule &Module, std::unique_ptr<TDBSong> Song, int &NewId)
{
    NewId = -1;
    int Existing = -1;
    if (Module.FindSongId(Song->Art_Id, Song->Title, Existing))
        return TNewSongResult::Duplicate;
    // Copied now because SaveSong is handed the owning pointer itself; Song is not read after that
    // call.
    const int ArtistId = Song->Art_Id;
    const QString Title = Song->Title;
    Song->Id = -1;
    if (!Module.SaveSong(Song))
        return TNewSongResult::Refused;
    // The new id is found by artist and title, and the outcome of this lookup does not alter the
    // result.
    Module.FindSongId(ArtistId, Title, NewId);
    return TNewSongResult::Stored;
}

bool StoreEditedSong(TDBSongsModule &Module, const TDBSong &Edited)
{
    // A song without an id, or one no longer in the library, is turned away before anything is
    // sent.
    if (Edited.Id < 0 || !Module.FindSong(Edited.Id))
        return false;
    if (!Module.SyncRequest(QStringLiteral("updateSong"), Edited.ToJSON()))
        return false;
    return Module.ReplaceStoredSong(Edited);
}

bool TSongsMultiEdit::Apply(TDBSong &Song) const
{
    bool Changed = false;
    // Each value is read both ways and its case picks one; a text that is no number reads as 0.
    for (const auto &[Field, Value] : FValues) {
        const int Number = Value.toInt();
        const QString Text = Value.toString();
        switch (Field) {
        case TMultiEditField::Category: Changed |= Assign(Song.Category, Text); break;
        case TMultiEditField::Info: Changed |= Assign(Song.Song_Info, Text); break;
        case TMultiEditField::Label1: Changed |= Assign(Song.Label1_Id, Number); break;
        case TMultiEditField::Label2: Changed |= Assign(Song.Label2_Id, Number); break;
        case TMultiEditField::Year: Changed |= Assign(Song.SYear, Number); break;
        case TMultiEditField::Type: Changed |= Assign(Song.Chars.TypeId, Number); break;
        case TMultiEditField::Tempo: Changed |= Assign(Song.Chars.TempoId, Number); break;
        case TMultiEditField::TempoIn: Changed |= Assign(Song.Chars.TempoInId, Number); break;
        case TMultiEditField::TempoOut: Changed |= Assign(Song.Chars.TempoOutId, Number); break;
        case TMultiEditField::Vocal: Changed |= Assign(Song.Chars.VocalId, Number); break;
        case TMultiEditField::Atmosphere: Changed |= Assign(Song.Chars.AtmosphereId, Number); break;
        case TMultiEditField::Language: Changed |= Assign(Song.Chars.LanguageId, Number); break;
        case TMultiEditField::TimeRest: Changed |= Assign(Song.Time_Rest, Number); break;
        case TMultiEditField::TimeRest2: Changed |= Assign(Song.Time_Rest2, Number); break;
        case TMultiEditField::TimeRest3: Changed |= Assign(Song.Time_Rest3, Number); break;
        case TMultiEditField::FreqGroup: Changed |= Assign(Song.Freq_Rest, Number); break;
        case TMultiEditField::Quality: Changed |= Assign(Song.Details.Quality, Text); break;
        case TMultiEditField::Compress: Changed |= Assign(Song.Details.Compress, Text); break;
        case TMultiEditField::Mode: Changed |= Assign(Song.Details.Mode, Number); break;
        case TMultiEditField::Path: {
            // The folder always ends with a separator, as the audio file search writes it.
            QString Folder = QDir::fromNativeSeparators(Text);
            // An empty folder stays empty instead of becoming "/". The separator is added before
            // the comparison, so "Music" against a stored "Music/" is no change.
            if (!Folder.isEmpty() && !Folder.endsWith(u'/'))
                Folder += u'/';
            Changed |= Assign(Song.Details.Path, Folder);
            break;
        }
        case TMultiEditField::Frequency: Changed |= Assign(Song.Details.Frequency, Number); break;
        case TMultiEditField::Code: Changed |= Assign(Song.Details.Code, Text); break;
        }
    }
    return Changed;
}

int TSongsMultiEdit::Store(TDBSongsModule &Module, const QList<int> &Ids) const
{
    std::vector<TDBSong> Edited;
    {
        // The pointers from FindSong are used only under this lock. The copies outlive it, so the
        // lock is not held while waiting for the server.
        std::lock_guard Guard(Module.LibraryLock());
        for (int Id : Ids) {
            const TDBSong *Song = Module.FindSong(Id);
            if (!Song)
                continue;
            TDBSong Copy(*Song);
            if (Apply(Copy))
                Edited.push_back(std::move(Copy));
        }
    }
    int Stored = 0;
    // 250 changed songs go out as 100, 100 and 50; if the third request is refused, the result is
    // 200.
    for (size_t First = 0; First < Edited.size(); First += BatchSize) {
        const size_t Last = std::min(Edited.size(), First + BatchSize);
        QJsonArray Batch;
        for (size_t I = First; I < Last; ++I)
            Batch.append(Edited[I].ToJSON());
        // Stops at the first refusal: earlier batches stay stored, and later ones are not sent.
        if (!Module.SyncRequest(QStringLiteral("updateSongs"), Batch))
            break;
        for (size_t I = First; I < Last; ++I)
            Module.ReplaceStoredSong(Edited[I]);
        // Counts the songs the server confirmed, whatever ReplaceStoredSong returns for them.
        Stored += int(Last - First);
    }
    return Stored;
}
