#include "generation/uRequirementWatchDog.h"
