#include "ui/uWindowRegistry.h"

void RegisterLibraryWindows()
{}
