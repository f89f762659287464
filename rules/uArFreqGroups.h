#pragma once

#include "rules/uArRestrictions.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TTagNode;

// Unit of TArFreqGroup::Freq, stored by number ("fperiod"). A number of no unit read from a
// file is kept as it is and written back unchanged.
enum class TArFreqPeriod : int { Hours = 0, Days = 1 };
// Period of TArFreqGroup::Max, stored by number ("mperiod"), kept the same way.
enum class TArMaxPeriod : int { Hour = 0, Day = 1, Week = 2, Month = 3 };

// One frequency group: how seldom a song or artist that carries it may be played.
struct TArFreqGroup
{
    int Id = -1;
    QString Name;
    int Freq = -1; // minimum distance between two plays in FPeriod units; -1 = none
    TArFreqPeriod FPeriod = TArFreqPeriod::Days;
    int Max = -1; // most plays per MPeriod; -1 = none
    TArMaxPeriod MPeriod = TArMaxPeriod::Day;
    bool ReadOnly = false; // the editor may neither change nor delete it

    void LoadFromNode(const TTagNode *Node);
    QString FileLine(int Indent) const;
};

// Length of the Max period in hours, -1 when there is no limit (also for a period the program
// does not know, so a damaged file never blocks everything).
int MaxPeriodHours(const TArFreqGroup &Group);

// The frequency groups of grupy.xml, kept in the order of the decimal text of their ids, plus
// the four group references used for new and for group-less songs and artists (-1 = none).
// Used on the main thread only.
class TArFreqGroups
{
public:
    void Load();
    // Writes grupy.xml; the modified flag stays set when the write fails.
    TSaveResult Save();
    // Saves only when modified.
    TSaveResult Shutdown();

    // Gives a group with id -1 the id lastId + 1 and replaces a group of the same id.
    int Add(std::unique_ptr<TArFreqGroup> Group);
    void RemoveById(int Id);
    void Delete(int Index);
    void Clear();

    int Count() const { return int(FGroups.size()); }
    TArFreqGroup *GroupAt(int Index) const { return FGroups.at(Index).get(); }
    TArFreqGroup *FindById(int Id) const;
    int IndexOfId(int Id) const;
    int LastId() const { return FLastId; }

    int DefSongGr() const { return FDefSongGr; }
    int DefArtGr() const { return FDefArtGr; }
    int GlobSongGr() const { return FGlobSongGr; }
    int GlobArtGr() const { return FGlobArtGr; }
    void SetDefSongGr(int Id) { SetReference(FDefSongGr, Id); }
    void SetDefArtGr(int Id) { SetReference(FDefArtGr, Id); }
    void SetGlobSongGr(int Id) { SetReference(FGlobSongGr, Id); }
    void SetGlobArtGr(int Id) { SetReference(FGlobArtGr, Id); }

    // The group a song (artist) is checked against during generation: its own group when that
    // exists, otherwise the global one; nullptr when neither exists.
    TArFreqGroup *SongGroup(int FreqRest) const;
    TArFreqGroup *ArtistGroup(int FreqGroup) const;

    bool Modified() const { return FModified; }
    void MarkModified() { FModified = true; }

    QStringList FileLines() const;
    static QString FileName();

private:
    void ReadRoot(const TTagNode *Root);
    void SetReference(int &Field, int Id);

    std::vector<std::unique_ptr<TArFreqGroup>> FGroups;
    int FLastId = 0;
    int FDefSongGr = -1;
    int FDefArtGr = -1;
    int FGlobSongGr = -1;
    int FGlobArtGr = -1;
    bool FModified = false;
    TRuleFileState FFileState;
};

extern std::unique_ptr<TArFreqGroups> ArFreqGroups;
