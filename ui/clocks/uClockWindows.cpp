#include "ui/uWindowRegistry.h"

void RegisterClockWindows()
{}
