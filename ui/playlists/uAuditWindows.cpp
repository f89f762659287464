/*
 * Provides a registration function for audit windows that registers nothing.
 */
#include "ui/uWindowRegistry.h"

void RegisterAuditWindows()
{}
