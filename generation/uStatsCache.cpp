#include "generation/uStatsCache.h"
