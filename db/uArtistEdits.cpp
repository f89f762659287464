/*
 * Joins the two places where an artist's aliases are kept into one record and splits them again on
 * saving. ReadArtistRecord puts the library's two alias fields first and the ArtistAliases list
 * after them; StoreArtist sends the first two with the artist and hands over the rest. Position in
 * the list therefore decides where an alias is stored. ArtistAliases may be null, and then further
 * aliases are neither read nor stored.
 */
#include "db/uArtistEdits.h"

#include "db/uArtistAliasesManager.h"
#include "db/uDBSongsModule.h"

#include <optional>

TArtistRecord ReadArtistRecord(TDBSongsModule &Module, int Id)
{
    TArtistRecord Record;
    int Alias1 = -1;
    int Alias2 = -1;
    // An unknown artist leaves Record.Id at -1, which StoreArtistsFreqGroup relies on to skip it.
    if (!Module.ArtistAliasIds(Id, Alias1, Alias2))
        return Record;
    Record.Id = Id;
    Record.Name = Module.ArtistName(Id);
    Module.ArtistFreqGroup(Id, Record.FreqGroup);
    // Empty fields are not kept as gaps: -1 and 7 give the list 7, and storing that record puts 7
    // in the first field.
    for (int Alias : {Alias1, Alias2})
        if (Alias != -1)
            Record.Aliases << Alias;
    if (ArtistAliases)
        for (int Alias : ArtistAliases->GetAliases(Id))
            if (!Record.Aliases.contains(Alias))
                Record.Aliases << Alias;
    return Record;
}

QString AliasNamesText(TDBSongsModule &Module, const QList<int> &Aliases)
{
    QStringList Names;
    for (int Alias : Aliases) {
        const QString Name = Module.ArtistName(Alias);
        if (!Name.isEmpty())
            Names << Name;
    }
    return Names.join(QStringLiteral(", "));
}

bool ArtistNameTaken(TDBSongsModule &Module, int Id, const QString &Name)
{
    bool Taken = false;
    Module.ForEachArtist([&](const TDBArtistData &Artist) {
        // Skipping the artist's own id lets it keep its name or change only the letter case.
        if (Artist.Id != Id && Artist.Name.compare(Name, Qt::CaseInsensitive) == 0)
            Taken = true;
    });
    return Taken;
}

QString ArtistNameTakenText(const QString &Name)
{
    return QStringLiteral("W bazie wykonawców istnieje już wpis \"%1\".").arg(Name);
}

int StoreArtist(TDBSongsModule &Module, const TArtistRecord &Record)
{
    const int Alias1 = Record.Aliases.value(0, -1);
    const int Alias2 = Record.Aliases.value(1, -1);
    int Id = Record.Id;
    if (Id < 0) {
        const TDBArtistData *Added = Module.AddArtist(Record.Name, Alias1, Alias2, Record.FreqGroup);
        if (!Added)
            return -1;
        Id = Added->Id;
    } else {
        // A copy, because Update changes the fields before the server has answered, and a refusal
        // must leave the stored artist as it was.
        std::optional<TDBArtistData> Edited;
        Module.ForEachArtist([&Edited, Id](const TDBArtistData &Artist) {
            if (Artist.Id == Id)
                Edited = Artist;
        });
        if (!Edited)
            return -1;
        // With no field changed the server is not asked, but the further aliases below are still
        // compared.
        if (Edited->Update(Record.Name, Alias1, Alias2, Record.FreqGroup)) {
            if (!Module.SyncRequest(QStringLiteral("updateArtist"), Edited->ToJSON(true)))
                return -1;
            Module.ReplaceStoredArtist(*Edited);
        }
    }
    if (ArtistAliases) {
        // Aliases 4, 9, 15, 20 leave 15, 20 here. The comparison keeps an unchanged list from
        // marking the file as modified.
        const QList<int> Further = Record.Aliases.mid(2);
        if (Further != ArtistAliases->GetAliases(Id))
            ArtistAliases->SetAliases(Id, Further);
    }
    return Id;
}

int StoreArtistsFreqGroup(TDBSongsModule &Module, const QList<int> &Ids, int FreqGroup)
{
    int Changed = 0;
    for (int Id : Ids) {
        // StoreArtist writes the whole record, so the name and aliases are read first to be passed
        // back with the new group.
        TArtistRecord Record = ReadArtistRecord(Module, Id);
        if (Record.Id < 0 || Record.FreqGroup == FreqGroup)
            continue;
        Record.FreqGroup = FreqGroup;
        if (StoreArtist(Module, Record) >= 0)
            ++Changed;
    }
    return Changed;
}

void DeleteArtistWithAliases(TDBSongsModule &Module, int Id)
{
    // RemoveArtist changes only the map in memory; the aliases file follows at its next Save.
    Module.DeleteArtist(Id);
    if (ArtistAliases)
        ArtistAliases->RemoveArtist(Id);
}
