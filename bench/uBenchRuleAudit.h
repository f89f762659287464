#pragma once

#include "cli/uCliCommands.h"

#include <QDate>
#include <QTextStream>

// The rule check of a generated day of the station in the program folder, and the rules the
// song picker shows for a position's candidates.
void BenchRuleAudit(QTextStream &Out, TCliOutput &Io, const QDate &Day);
