#pragma once

#include "bench/uBenchXml.h"

#include <QDate>

// "Generuj" in the main window at station size: from the click to the painted playlist, with
// where the time went. False when the day could not be drawn.
bool BenchMainWindow(const QDate &Day, const TBenchReport &Report);
