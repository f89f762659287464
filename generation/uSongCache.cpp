#include "generation/uSongCache.h"
