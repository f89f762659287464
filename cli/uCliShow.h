#pragma once

#include "cli/uCliCommands.h"

// "show --date YYYY-MM-DD": the day's accepted playlist, or its pending one, as the text
// listing writes it.
TCliCommand ShowCommand();
