#pragma once

#include "cli/uCliCommands.h"

// "import": songs from metadata files and folders into the library; the questions of the
// import are answered by the command's options.
TCliCommand ImportCommand();
// "sync": differences between library songs and their metadata files, optionally applied to
// the library or to the files.
TCliCommand SyncCommand();
