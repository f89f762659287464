#pragma once

#include "cli/uCliCommands.h"

// "demo [--songs N] [--seed S]": a complete demonstration station in an empty program folder.
TCliCommand DemoCommand();
