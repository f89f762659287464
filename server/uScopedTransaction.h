#pragma once

#include <QSqlDatabase>

// One write request = one transaction. Rolls back on destruction unless Commit succeeded, so an
// exception thrown half-way through a batch leaves the database as it was before the request.
// Not nestable: the server never opens a transaction inside another.
class TScopedTransaction
{
public:
    explicit TScopedTransaction(QSqlDatabase Db);
    ~TScopedTransaction();
    TScopedTransaction(const TScopedTransaction &) = delete;
    TScopedTransaction &operator=(const TScopedTransaction &) = delete;

    // Throws EStorageError when the commit fails (the transaction is then rolled back).
    void Commit();

private:
    QSqlDatabase FDb;
    bool FOpen = false;
};
