#pragma once

#include "core/uArUtils.h"
#include "rules/uArRestrictions.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TTagNode;

// What a flow rule looks at in two or more neighbouring music rows.
enum class TFlowRuleKind : int {
    Run = 0,  // at most Limit rows in a row that carry one of Options (or, with Others, none of them)
    Pair = 1, // a song whose ending carries one of Options is not followed by one whose intro
              // carries one of NextOptions
    Step = 2  // the ending and the next intro lie at most Limit places apart on the kind's list
};

// One rule on how neighbouring songs follow each other. For tempo a run reads the whole song's
// tempo and a transition the ending of the first song and the intro of the next; every other
// kind has one value per song.
struct TArFlowRule
{
    int Id = -1;
    QString Name;
    TFlowRuleKind Kind = TFlowRuleKind::Run;
    TCharKind Characteristic = TCharKind::Tempo;
    QList<int> Options;
    bool Others = false;
    QList<int> NextOptions;
    int Limit = 1;

    void LoadFromNode(const TTagNode *Node);
    QString FileLine(int Indent) const;
    // Polish, for the list and the findings: "Wolne: najwyżej 2 z rzędu".
    QString Description() const;
    // Matches for a run: an option of -1 (not set) never counts, whatever Others says.
    bool RunMatches(int OptionId) const;
    // Whether a transition rule forbids an ending of Ending followed by an intro of Intro;
    // Order: the kind's option ids in list order (the steps of a Step rule). An option of -1,
    // or one off the list, says nothing about how the song sounds there and breaks nothing.
    bool BreaksTransition(int Ending, int Intro, const QList<int> &Order) const;
    // How many places apart the two options lie on Order; -1 when either is not on it.
    static int StepBetween(int Ending, int Intro, const QList<int> &Order);

    bool operator==(const TArFlowRule &Other) const = default;
};

// The kinds a flow rule may read: the year ranges have no option on the song record.
bool FlowCharacteristic(TCharKind Kind);
// "Seria", "Zakazane przejście", "Skok"
QString FlowRuleKindText(TFlowRuleKind Kind);

// Largest values the file and the editor take; beyond them a rule would never refuse anything.
inline constexpr int MaxFlowRun = 50;
inline constexpr int MaxFlowStep = 50;
inline constexpr int MaxAlbumMinutes = 24 * 60;

// The rules on how the music flows from one song to the next (przeplyw.xml): the album
// separation (for the station and per song category) and the run and transition rules. A
// missing file means no such rules: every folder from before these rules works unchanged, and
// nothing is logged for it. Used on the main thread only; a generation takes a copy.
class TArFlowRules
{
public:
    static QString FileName(); // "przeplyw.xml"

    void Load();
    // Writes the file only when modified; the flag stays set when the write fails.
    TSaveResult Save();
    TSaveResult Shutdown() { return Save(); }

    // Minutes between two plays of one album; 0 = no separation.
    int AlbumMinutes() const { return FAlbumMinutes; }
    void SetAlbumMinutes(int Minutes);
    // The categories with a value of their own, which wins over the station's.
    const QMap<int, int> &CategoryAlbumMinutes() const { return FCategoryMinutes; }
    void SetCategoryAlbumMinutes(int Category, std::optional<int> Minutes);
    // The separation for a song of Category.
    int AlbumMinutesFor(int Category) const;
    bool HasAlbumSeparation() const;

    int Count() const { return int(FRules.size()); }
    const TArFlowRule &RuleAt(int Index) const { return FRules.at(size_t(Index)); }
    const TArFlowRule *FindById(int Id) const;
    // Gives a rule with id -1 the id lastId + 1 and replaces a rule with the same id; the id.
    int Add(TArFlowRule Rule);
    void RemoveById(int Id);
    int LastId() const { return FLastId; }

    // The song categories whose songs are music to the runs and transitions; the rows of any
    // other category (jingles, service) neither count in a run nor let a transition cross them.
    // Category 1 alone unless the file says otherwise.
    const QList<int> &MusicCategories() const { return FMusicCategories; }
    void SetMusicCategories(QList<int> Categories);

    // Nothing to check at all: a generation skips the flow tests.
    bool Empty() const { return FRules.empty() && !HasAlbumSeparation(); }

    bool Modified() const { return FModified; }
    void MarkModified() { FModified = true; }

    QStringList FileLines() const;
    const TRuleFileState &FileState() const { return FFileState; }

    // Why the rule cannot be stored, Polish; empty when it can.
    static QString Validate(const TArFlowRule &Rule);

private:
    void ReadRoot(const TTagNode *Root);

    int FAlbumMinutes = 0;
    QMap<int, int> FCategoryMinutes;
    QList<int> FMusicCategories{1};
    std::vector<TArFlowRule> FRules;
    int FLastId = 0;
    bool FModified = false;
    TRuleFileState FFileState;
};

extern std::unique_ptr<TArFlowRules> ArFlowRules;

// Creates and loads ArFlowRules when it does not exist yet.
void InitFlowRules();
// Saves it when modified and frees it; throws EArError when the save failed.
void DoneFlowRules();
