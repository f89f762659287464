/*
 * Puts the command table together by adding one TCliCommand after another; AddReconcileCommands
 * gets the same list to add to. Names have to be unique, since Find() stops at the first match and
 * a second command of the same name could never be run.
 */
#include "cli/uCliCommandList.h"

#include "cli/uCliBasicCommands.h"
#include "cli/uCliCheck.h"
#include "cli/uCliDay.h"
#include "cli/uCliDemo.h"
#include "cli/uCliExport.h"
#include "cli/uCliGenerate.h"
#include "cli/uCliReconcile.h"
#include "cli/uCliShow.h"
#include "cli/uCliSongFiles.h"

TCliCommands AllCommands()
{
    TCliCommands Commands;
    Commands.Add(InitCommand());
    Commands.Add(VersionCommand());
    Commands.Add(DemoCommand());
    Commands.Add(GenerateCommand());
    Commands.Add(ShowCommand());
    Commands.Add(CheckCommand());
    Commands.Add(ImportCommand());
    Commands.Add(SyncCommand());
    Commands.Add(AcceptDayCommand());
    Commands.Add(RevertDayCommand());
    Commands.Add(ApplyPackageCommand());
    Commands.Add(ClearHistoryCommand());
    Commands.Add(ExportCommand());
    Commands.Add(ZaiksCommand());
    Commands.Add(ReportCommand());
    AddReconcileCommands(Commands);
    return Commands;
}
