#pragma once

#include "cli/uCliCommands.h"
#include "core/uTDateTime.h"
#include "playlists/uDayModel.h"

#include <functional>

// What the day commands work with. Left empty, the program's modules are brought up as the
// windowed program brings them up (and down again afterwards), the day model uses the songs
// module and its tasks go to the general task processor. Tests run the commands over modules
// and a library of their own.
struct TDayCommandSetup
{
    // Runs Work between start-up and shutdown and gives its exit status (ceFailure when the
    // start-up failed).
    std::function<int(TCliOutput &Io, const std::function<int()> &Work)> Session;
    IPlaylistLibraryPtr Library;
    IDayPlayHistoryPtr History;
    TResultModel::TTaskSink TaskSink;
};

// "accept --date D [--yes]": accepts the day's pending playlist.
TCliCommand AcceptDayCommand(TDayCommandSetup Setup = {});
// "revert --date D [--yes]": one stage back, as "&Przywróć zegar" on the day's page.
TCliCommand RevertDayCommand(TDayCommandSetup Setup = {});
// "apply-package --date D --package ID [--days N] [--yes]".
TCliCommand ApplyPackageCommand(TDayCommandSetup Setup = {});
// "clear-history --yes".
TCliCommand ClearHistoryCommand(TDayCommandSetup Setup = {});

// "2021-03-01", "01.03.2021" or "20210301"; false for anything else.
bool ParseCliDate(const QString &Text, TDateTime &Date);
