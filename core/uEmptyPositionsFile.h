#pragma once

#include "core/uTDateTime.h"

#include <QString>

// Notes of why positions of the day's current playlist stayed empty ("Plan/Biezacy/<day>.puste").
// They belong to that playlist: DeleteDayFile of the current playlist removes them too.
QString EmptyPositionsFileName(TDateTime Date);
