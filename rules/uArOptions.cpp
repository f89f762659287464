#include "rules/uArOptions.h"
