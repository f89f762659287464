#pragma once

#include "bench/uBenchXml.h"
#include "cli/uCliCommands.h"

#include <QDate>

// The rule check of a generated day of the station in the program folder, and the rule column
// the song picker shows for a position's candidates. False when a figure could not be made.
bool BenchRuleAudit(TCliOutput &Io, const QDate &Day, const TBenchReport &Report);
