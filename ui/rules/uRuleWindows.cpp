#include "ui/uWindowRegistry.h"

void RegisterRuleWindows()
{}
