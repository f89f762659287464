#pragma once

#include "cli/uCliCommands.h"

// "export mix|txt|simian --date D --out FILE [--selected N,M,...] [--overrun yes|no]
// [--shorten fade|nofade|abort]" and "export mix --from D --to D": the day's pending playlist
// as the playlist window's save action writes it, or a range of days into the MIX folder.
// A day that only has its accepted history can still be listed as text.
TCliCommand ExportCommand();

// "zaiks --from D --to D --out FILE": the report for the authors' society over a range of days.
TCliCommand ZaiksCommand();
