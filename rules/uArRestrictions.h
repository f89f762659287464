#pragma once

#include "core/uSaveResult.h"

#include <QString>
#include <QStringList>

#include <functional>

class TTagNode;

// What the four restriction files (blokady.xml, grupy.xml, etykiety.xml, rozklad.xml) share:
// they sit in the program folder, a missing one is only a warning (a fresh installation has
// none of them), and they are written by hand line by line.

// What the load of one rule file met that it could not take as it stood: syntax the parser had
// to repair, values out of range, elements skipped, a read that stopped half-way. Such a file is
// kept as "<name>.bak" before the program first writes over it, because the user may still need
// what the reader dropped. Owned by the file's model; main thread only.
class TRuleFileState
{
public:
    bool Damaged() const { return !FProblems.isEmpty(); }
    const QStringList &Problems() const { return FProblems; }
    // Called by readers for each value they clamped or element they skipped.
    void Note(const QString &Problem) { FProblems.append(Problem); }
    void Reset() { FProblems.clear(); }

private:
    QStringList FProblems;
};

// Reads AppFilePath(FileName) and hands its RootTag element to Reader. A missing file logs
// "Brak pliku" as a warning under "Opcje"; parse and read errors are logged as load errors and
// keep what Reader took before them. State starts empty and collects what was repaired or
// skipped (Reader adds its own notes); a damaged file is reported to the user
// (ReportDamagedFile). True when Reader ran to its end.
bool LoadRestrictionFile(const QString &FileName, const QString &RootTag,
                         const std::function<void(TTagNode *Root)> &Reader, TRuleFileState &State);
// Replaces AppFilePath(FileName) with Lines (CR LF, Windows-1250). When State holds a damaged
// load, the file layer first keeps the file as it was (KeepDamagedCopy); without that copy
// nothing is written. Failures are logged and returned.
TSaveResult SaveRestrictionFile(const QString &FileName, const QStringList &Lines, TRuleFileState &State);

// Reads an integer attribute and keeps it within Min..Max: a value outside is clamped and noted
// in State (a missing or malformed one gives Default, as everywhere else).
int ReadBoundedInt(const TTagNode *Node, const QString &Name, int Default, int Min, int Max, TRuleFileState &State);

// Two blanks per nesting level, as every hand-formatted file indents.
QString IndentText(int Level);

// Creates and loads, in start-up order, ArTimeRanges, ArFreqGroups, ArDisabledLabels and
// ArSeparations; a rule set that already exists is left alone.
void InitRestrictions();
// Runs each rule set's shutdown step (which saves what was modified) and frees it; throws
// EArError with every save that failed, after all four were tried and freed.
void DoneRestrictions();
