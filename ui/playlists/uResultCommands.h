#pragma once

#include "db/uTaskProcessor.h"
#include "playlists/uResultModel.h"

#include <QUndoCommand>

#include <functional>

// One edit of the pending playlist as the undo stack keeps it: the lines before and after the
// edit, and the play-history tasks the edit queued. Undoing puts the lines back and queues the
// opposite tasks (a play added is removed again and the other way round), so the last-play
// cache follows the playlist both ways; redoing puts the edited lines back and queues the
// edit's own tasks again.
class TResultEditCommand : public QUndoCommand
{
public:
    using TQueue = std::function<void(const ITaskDataPtr &Task)>;

    // One play-history task of an edit: a play of a song added or removed.
    struct TPlayChange
    {
        bool Added = false;
        int SongId = -1;
        TDateTime Moment = 0;
    };

    TResultEditCommand(const QString &Text, TResultModel &Model, TQueue Queue, TResultModel::TSnapshot Before,
                       TResultModel::TSnapshot After, QList<TPlayChange> Plays);

    void undo() override;
    void redo() override;

private:
    void Queue(const TPlayChange &Change, bool Inverse);

    TResultModel &FModel;
    TQueue FQueue;
    TResultModel::TSnapshot FBefore;
    TResultModel::TSnapshot FAfter;
    QList<TPlayChange> FPlays;
    bool FDone = true; // the edit itself ran before the command was pushed
};

// Runs Edit on the model and, when it changed something, returns the command that undoes it
// (null otherwise). The edit runs first and the command is pushed done, so the questions an
// edit asks (confirmations, the song picker) are asked once and never again on redo. The
// play-history tasks the edit queues while it runs are taken from Recorded, which the caller
// fills from its task sink while Edit runs.
class TResultEditRecorder
{
public:
    void Record(const ITaskDataPtr &Task);
    bool Recording() const { return FRecording; }

    std::unique_ptr<TResultEditCommand> Run(const QString &Text, TResultModel &Model, TResultEditCommand::TQueue Queue,
                                            const std::function<bool()> &Edit);

private:
    bool FRecording = false;
    QList<TResultEditCommand::TPlayChange> FPlays;
};
