#include "generation/uHistoryStats.h"
