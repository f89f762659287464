#pragma once

#include "core/uArError.h"

#include <QString>

// The outcome of writing what the user edited. A failed save keeps the model's content and its
// modified flag, so the caller decides what the user sees: a window shows Error() in a message
// box, the command line prints it and exits non-zero. [[nodiscard]] because a save whose result
// nobody looks at is exactly how edits used to vanish without a word.
class [[nodiscard]] TSaveResult
{
public:
    TSaveResult() = default; // success
    static TSaveResult Failed(QString Error)
    {
        TSaveResult R;
        R.FOk = false;
        R.FError = std::move(Error);
        return R;
    }

    bool Ok() const { return FOk; }
    explicit operator bool() const { return FOk; }
    // The user-facing (Polish) message; empty on success.
    const QString &Error() const { return FError; }

    // For callers whose errors travel as exceptions (the command line's commands, navigation
    // that has no result of its own).
    void ThrowIfFailed() const
    {
        if (!FOk)
            throw EArError(FError);
    }

    // Several saves in a row (the rule files at exit) report every failure, one per line.
    TSaveResult &operator&=(const TSaveResult &Other)
    {
        if (Other.FOk)
            return *this;
        FError = FOk ? Other.FError : FError + u'\n' + Other.FError;
        FOk = false;
        return *this;
    }

private:
    bool FOk = true;
    QString FError;
};
