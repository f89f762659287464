#pragma once

#include "cli/uCliCommands.h"

// "init": the start-up and shutdown sequence of the windowed program, without windows; prints
// the log lines it wrote. Fails when either reported an error.
TCliCommand InitCommand();
// "version": the program's version.
TCliCommand VersionCommand();
