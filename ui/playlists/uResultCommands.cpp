/*
 * Makes edits of the pending playlist undoable together with the play-history tasks they queued.
 * TResultEditRecorder::Run wraps an edit between two model snapshots and collects the tasks passed
 * to Record meanwhile; the resulting command restores either snapshot and queues those tasks
 * forwards or inverted.
 */
#include "ui/playlists/uResultCommands.h"

#include "playlists/uStatTasks.h"

#include <algorithm>

TResultEditCommand::TResultEditCommand(const QString &Text, TResultModel &Model, TQueue Queue,
                                       TResultModel::TSnapshot Before, TResultModel::TSnapshot After,
                                       QList<TPlayChange> Plays)
    : QUndoCommand(Text), FModel(Model), FQueue(std::move(Queue)), FBefore(std::move(Before)), FAfter(std::move(After)),
      FPlays(std::move(Plays))
{}

void TResultEditCommand::undo()
{
    FModel.Restore(FBefore);
    // Opposite order: a replaced song's new play goes before the old one comes back.
    for (auto It = FPlays.crbegin(); It != FPlays.crend(); ++It)
        Queue(*It, true);
}

void TResultEditCommand::redo()
{
    // QUndoStack calls redo as soon as a command is pushed, when the edit has already run. The
    // first call therefore only clears FDone; without it the tasks would be queued twice.
    if (std::exchange(FDone, false))
        return;
    FModel.Restore(FAfter);
    for (const TPlayChange &Change : FPlays)
        Queue(Change, false);
}

void TResultEditCommand::Queue(const TPlayChange &Change, bool Inverse)
{
    if (!FQueue)
        return;
    // An addition going forwards or a removal being undone queues an add; the other two
    // combinations queue a removal.
    if (Change.Added != Inverse)
        FQueue(std::make_shared<TAddSongPlay>(LastSongPlayTask, Change.SongId, Change.Moment));
    else
        FQueue(std::make_shared<TRemoveSongPlay>(LastSongPlayTask, Change.SongId, Change.Moment));
}

void TResultEditRecorder::Record(const ITaskDataPtr &Task)
{
    if (!FRecording)
        return;
    if (const auto *Add = dynamic_cast<const TAddSongPlay *>(Task.get()))
        FPlays.append({true, Add->SongId(), Add->Moment()});
    else if (const auto *Remove = dynamic_cast<const TRemoveSongPlay *>(Task.get()))
        FPlays.append({false, Remove->SongId(), Remove->Moment()});
}

std::unique_ptr<TResultEditCommand> TResultEditRecorder::Run(const QString &Text, TResultModel &Model,
                                                             TResultEditCommand::TQueue Queue,
                                                             const std::function<bool()> &Edit)
{
    TResultModel::TSnapshot Before = Model.Snapshot();
    // An edit that changed nothing or threw may have left plays behind, and they must not join
    // this one.
    FPlays.clear();
    FRecording = true;
    bool Changed = false;
    try {
        Changed = Edit();
    } catch (...) {
        // Left set, the flag would let later tasks from outside an edit be recorded.
        FRecording = false;
        throw;
    }
    FRecording = false;
    if (!Changed)
        return nullptr;
    return std::make_unique<TResultEditCommand>(Text, Model, std::move(Queue), std::move(Before), Model.Snapshot(),
                                                std::exchange(FPlays, {}));
}
