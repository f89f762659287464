#pragma once

#include <QString>
#include <stdexcept>

// A failure of the database itself (SQL error, disk full, locked file). The request handler turns
// it into an error reply; the session goes on.
class EStorageError : public std::runtime_error
{
public:
    explicit EStorageError(const QString &Reason) : std::runtime_error(Reason.toStdString()), FReason(Reason) {}
    const QString &Reason() const { return FReason; }

private:
    QString FReason;
};

// An edit of a record that someone else changed (or deleted) since the editor read it. The
// reason is the whole message the editor sees.
class EVersionConflict : public EStorageError
{
public:
    using EStorageError::EStorageError;
};
