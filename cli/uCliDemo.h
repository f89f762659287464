#pragma once

#include "cli/uCliCommands.h"

// "demo [--songs N] [--seed S]": a complete demonstration station in an empty program folder.
TCliCommand DemoCommand();

// "report [--from D] [--days N]": how the days of a station rotate and fit their hours.
TCliCommand ReportCommand();
