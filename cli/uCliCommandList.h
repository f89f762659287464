#pragma once

#include "cli/uCliCommands.h"

// Every command of rotaplanner-cli, in the order the usage text lists them.
TCliCommands AllCommands();
