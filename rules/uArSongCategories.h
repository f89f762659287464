#pragma once

#include "rules/uColorText.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <map>
#include <vector>

class TTagNode;

// One song category.
struct TArSongCat
{
    QString name;
    QString shortName;
    int id = -1;
    TColor color = clNone;
    bool visible = true;
    bool db = false;
    QString mix; // raw "id" / "id(seconds)" list, kept as read
    // The colour text as read, so named colours ("clGreen") are written back unchanged.
    QString colorText;
};

// Categories offered per clock item kind.
struct TCategoryAttribution
{
    int id = -1;
    QString descr; // raw, kept as read
    int defItem = -1;
    QList<int> Items;
};

// The category table of dnkat.xml with its cross-fade (mix) table. Owned by ArOptions and used
// on the main thread only.
class TArSongCategories
{
public:
    static constexpr int NoIndex = 255;
    static constexpr int ServiceCategoryId = 14;

    int Count() const { return int(FCats.size()); }
    const TArSongCat &At(int Index) const { return FCats.at(Index); }

    int IndexOfId(int Id) const; // NoIndex (255) when absent
    int IdAt(int Index) const;   // -1 outside the range
    QString NameAt(int Index) const;
    QString ShortNameAt(int Index) const;
    TColor ColorAt(int Index) const; // clNone outside the range
    QString NameOf(int Id) const;
    QString ShortNameOf(int Id) const;
    TColor ColorOf(int Id) const;            // white when absent
    int IdByName(const QString &Name) const; // 1 when empty or unknown
    bool IsHidden(int Id) const;
    bool IsDatabaseCategory(int Id) const;
    // Appends (name, id) of every database category in table order.
    void AddDatabaseCategories(QList<QPair<QString, int>> &List) const;

    bool MixAllowed(int FromIndex, int ToIndex) const;
    int MixSeconds(int FromIndex, int ToIndex) const; // 255: no fixed overlap

    const TCategoryAttribution *Attribution(int Kind) const;  // by clock object kind number; nullptr when none
    QList<const TCategoryAttribution *> Attributions() const; // in key order

    bool GetMixCSong() const { return FMixCSong; }
    void SetMixCSong(bool Value) { FMixCSong = Value; }
    bool GetCutHPrior() const { return FCutHPrior; }
    void SetCutHPrior(bool Value);
    bool GetCanCut() const { return FCanCut; }
    void SetCanCut(bool Value);
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    void Clear();
    // Reads the dnCat element; an invalid colour throws EArError and keeps what was read.
    void LoadFromNode(const TTagNode *DnCat);
    // The lines of dnkat.xml; marks the table clean.
    QStringList BuildLines();
    // Direct insertion for tests and the loader: appends the category and grows the mix table.
    void AddCategory(const TArSongCat &Cat);
    void ParseMixText(int Row, const QString &Text);

private:
    struct TMixEntry
    {
        bool Allowed = false;
        quint8 Seconds = 255;
    };

    void ResetMixTable();
    void LoadCategories(const TTagNode *Categories);
    void LoadAttributions(const TTagNode *AttributionNode);
    void AddServiceCategory();

    std::vector<TArSongCat> FCats;
    std::vector<std::vector<TMixEntry>> FMix;
    std::bitset<256> FHidden;
    std::bitset<256> FDatabase;
    std::map<QString, TCategoryAttribution> FAttributions; // key: decimal id text
    bool FMixCSong = false;
    bool FCutHPrior = true;
    bool FCanCut = true;
    bool FModified = false;
};
