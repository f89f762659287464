#pragma once

#include "app/startup/uModuleSequence.h"

// The program's modules in start-up order: the single place where a module joins start-up and
// shutdown. The windowed program and the command line both run this sequence.
TModuleSequence DefaultModuleSequence();

// Shown by "rotaplanner-cli version" and set as the application version.
QString ProgramVersion();
