#pragma once

#include "core/uArUtils.h"
#include "core/uSaveResult.h"
#include "rules/uArSongCategories.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// The options of one characteristic kind: (id, name) in list order; ids unique, names unique
// ignoring case (the editor's concern; the list does not refuse duplicates).
class TCharOptionList
{
public:
    struct TOption
    {
        int Id = -1;
        QString Name;
    };

    int Count() const { return int(FItems.size()); }
    int IdAt(int Index) const { return FItems.at(Index).Id; }
    QString NameAt(int Index) const { return FItems.at(Index).Name; }
    int IndexOfId(int Id) const;
    int IndexOfName(const QString &Name) const; // letter case ignored
    void Add(int Id, const QString &Name) { FItems.append({Id, Name}); }
    void Delete(int Index) { FItems.removeAt(Index); }
    void SetNameAt(int Index, const QString &Name) { FItems[Index].Name = Name; }
    void Clear() { FItems.clear(); }
    const QList<TOption> &Items() const { return FItems; }

private:
    QList<TOption> FItems;
};

// Song characteristics (charakterystyki.xml) and the category table (dnkat.xml). One
// process-wide object, ArOptions, used on the main thread.
class TArOptions
{
public:
    static constexpr int DefaultPlayTime = 210; // seconds, for new clock items

    static QString CharacteristicsFileName(); // "charakterystyki.xml"
    static QString CategoriesFileName();      // "dnkat.xml"

    void Load();
    void LoadCharacteristics();
    void LoadCategories();
    bool SaveCharacteristics();
    // dnkat.xml; the categories stay modified when the write fails.
    TSaveResult SaveCategories();
    // The characteristics when asked, then the category file when its table is modified.
    TSaveResult Save(bool WithCharacteristics);

    TCharOptionList *Options(TCharKind Kind) { return &FOptions[size_t(Kind)]; }
    const TCharOptionList *Options(TCharKind Kind) const { return &FOptions[size_t(Kind)]; }
    int GetLastId(TCharKind Kind) const { return FLastIds[size_t(Kind)]; }
    void SetLastId(TCharKind Kind, int Id) { FLastIds[size_t(Kind)] = Id; }
    // Appends Name with the id lastId + 1 and raises lastId. Not saved.
    int AddOption(TCharKind Kind, const QString &Name);

    TArSongCategories &Categories() { return FCategories; }
    const TArSongCategories &Categories() const { return FCategories; }

    bool GetMixCSong() const { return FCategories.GetMixCSong(); }
    void SetMixCSong(bool Value) { FCategories.SetMixCSong(Value); }
    bool GetCutHPrior() const { return FCategories.GetCutHPrior(); }
    void SetCutHPrior(bool Value) { FCategories.SetCutHPrior(Value); }
    bool GetCanCut() const { return FCategories.GetCanCut(); }
    void SetCanCut(bool Value) { FCategories.SetCanCut(Value); }

    int DefaultPlayTimeSeconds() const { return FDefaultPlayTime; }

    // The text of charakterystyki.xml.
    QStringList CharacteristicsLines() const;
    void ReadCharacteristics(const TTagNode *CharacterList);

private:
    std::array<TCharOptionList, 6> FOptions;
    std::array<int, 6> FLastIds{};
    TArSongCategories FCategories;
    int FDefaultPlayTime = DefaultPlayTime;
};

// Names of the free-form additional song fields (dodatkowePola.xml): sorted, letter case
// ignored, no duplicates.
class TArAdditionalFields
{
public:
    static QString FileName(); // "dodatkowePola.xml"

    void Load();
    // Writes the file; the modified flag stays set when the write fails.
    TSaveResult Save();
    bool Contains(const QString &Name) const;
    void Add(const QString &Name);
    int Count() const { return int(FNames.size()); }
    QString NameAt(int Index) const { return FNames.at(Index); }
    bool Modified() const { return FModified; }
    void Clear()
    {
        FNames.clear();
        FModified = false;
    }
    QStringList Lines() const;

private:
    int FindName(const QString &Name, bool &Found) const;

    QStringList FNames;
    bool FModified = false;
};

// Maps foreign option names met during an import to known options, one alias file per kind,
// each loaded on first use. Destroying the object writes back every list it loaded (a damaged
// one only when it gained an alias).
class TCharAliases
{
public:
    TCharAliases() = default;
    ~TCharAliases();
    TCharAliases(const TCharAliases &) = delete;
    TCharAliases &operator=(const TCharAliases &) = delete;

    static QString AliasFileName(TCharKind Kind); // "type.als" ...

    // Lines "foreign=option" of the kind.
    const QStringList &Aliases(TCharKind Kind);
    QString AliasOf(TCharKind Kind, const QString &ForeignName);
    void AddAlias(TCharKind Kind, const QString &ForeignName, const QString &OptionName);
    // Writes every loaded list to its file; a damaged one only once it gained an alias.
    void SaveLoaded();

private:
    std::array<QStringList, 6> FLists;
    std::array<bool, 6> FLoaded{};
    std::array<bool, 6> FModified{};
    std::array<bool, 6> FDamaged{};
};

extern std::unique_ptr<TArOptions> ArOptions;
extern std::unique_ptr<TArAdditionalFields> ArAdditionalFields;

// The option list of a kind in ArOptions; nullptr before InitArOptions.
TCharOptionList *OptionsOf(TCharKind Kind);

// Create and load (nothing when it exists); ArOptions also becomes the source of the core's
// characteristic lookups.
void InitArOptions();
// Saves the category table when modified, then frees ArOptions; a failed save is thrown as
// EArError after freeing.
void DoneArOptions();
void InitArAdditionalFields();
// Saves the field names when modified, then frees ArAdditionalFields; a failed save is thrown
// as EArError after freeing.
void DoneArAdditionalFields();
