#pragma once

#include "cli/uCliCommands.h"

// "check --date D [--to D2] [--json]": the rule check of each day, pending or accepted; exit 1
// when any rule is broken, else 2 when a day could not be checked (it has no playlist), else 0.
TCliCommand CheckCommand();
