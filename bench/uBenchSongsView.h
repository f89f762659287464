#pragma once

#include "cli/uCliCommands.h"

#include <QTextStream>

// Figures of the songs window over the library of the station in the program folder.
void BenchSongsView(QTextStream &Out, TCliOutput &Io);
