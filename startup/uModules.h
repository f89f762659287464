#pragma once

#include "startup/uModuleSequence.h"
#include "db/uTaskProcessor.h"

#include <memory>

// The general background task processor: the play-history tasks of the last-play cache run on
// its worker. Exists from the start of RunInitialization until FinalizeModules shuts it down.
extern std::unique_ptr<TTaskProcessor> TaskProcessor;

// Hands Task to TaskProcessor; dropped when the processor is gone or closing (shutdown).
void AddGeneralTask(const ITaskDataPtr &Task);

// The program's modules in start-up order: the single place where a module joins start-up and
// shutdown. The windowed program and the command line both run this sequence.
TModuleSequence DefaultModuleSequence();

// Shown by "rotaplanner-cli version" and set as the application version.
QString ProgramVersion();
