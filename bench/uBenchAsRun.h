#pragma once

#include "bench/uBenchXml.h"

// Reading a week's as-run log of 10,000 rows and matching it with the planned days.
void BenchAsRun(const TBenchReport &Report);
