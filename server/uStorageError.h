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
