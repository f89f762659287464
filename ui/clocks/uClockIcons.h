#pragma once

#include <QIcon>

// The icon of a clock item kind (category item, fixed list, gap, broadcast), drawn once.
QIcon ClockKindIcon(int Kind);
