#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TTagNode;

// What the four restriction files (blokady.xml, grupy.xml, etykiety.xml, rozklad.xml) share:
// they sit in the program folder, a missing one is only a warning (a fresh installation has
// none of them), and they are written by hand line by line.

// Reads AppFilePath(FileName) and hands its RootTag element to Reader. A missing file logs
// "Brak pliku" as a warning under "Opcje"; parse and read errors are logged as load errors and
// keep what Reader took before them. True when Reader ran to its end.
bool LoadRestrictionFile(const QString &FileName, const QString &RootTag,
                         const std::function<void(TTagNode *Root)> &Reader);
// Replaces AppFilePath(FileName) with Lines (CR LF, Windows-1250); failures are logged.
bool SaveRestrictionFile(const QString &FileName, const QStringList &Lines);

// Two blanks per nesting level, as every hand-formatted file indents.
QString IndentText(int Level);

// Creates and loads, in start-up order, ArTimeRanges, ArFreqGroups, ArDisabledLabels and
// ArSeparations; a rule set that already exists is left alone.
void InitRestrictions();
// Runs each rule set's shutdown step (which saves what must be saved) and frees it.
void DoneRestrictions();
