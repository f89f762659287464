/*
 * Ties a database transaction to an object's lifetime: the constructor begins it, and FOpen tells
 * the destructor whether a rollback is still due.
 */
#include "server/uScopedTransaction.h"

#include "server/uStorageError.h"

#include <QSqlError>

TScopedTransaction::TScopedTransaction(QSqlDatabase Db) : FDb(std::move(Db))
{
    if (!FDb.transaction())
        throw EStorageError(FDb.lastError().text());
    FOpen = true;
}

TScopedTransaction::~TScopedTransaction()
{
    if (FOpen)
        FDb.rollback();
}

void TScopedTransaction::Commit()
{
    if (!FDb.commit()) {
        // Taken before the rollback, which may replace lastError.
        const QString Reason = FDb.lastError().text();
        FDb.rollback();
        FOpen = false;
        throw EStorageError(Reason);
    }
    FOpen = false;
}
