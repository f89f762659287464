#include "rules/uArSongCategories.h"
