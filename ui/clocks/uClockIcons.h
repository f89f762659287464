#pragma once

#include "clocks/uCategory.h"

#include <QIcon>

#include <optional>

// The icon of a clock item kind (category item, fixed list, gap, broadcast), drawn once.
// A position without definition has none.
QIcon ClockKindIcon(std::optional<TClockObjType> Kind);
