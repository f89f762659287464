#pragma once

#include "cli/uCliCommands.h"

// "reconcile --log FILE [--from D --to D2] [--tolerance MIN] [--dry-run] [--json] [--undo]" and
// "demo-asrun --from D [--to D2] --out FILE [--seed S]".
void AddReconcileCommands(TCliCommands &Commands);
