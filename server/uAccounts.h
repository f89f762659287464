#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The accounts of a group server: one "name:hash" line per user, the hash a salted, slow
// password hash (Argon2id via libsodium) that carries its own salt and cost. Passwords
// themselves are never stored or logged.
class TAccounts
{
public:
    // Reads File. Throws EStorageError naming the file and the line when it cannot be used.
    void Load(const QString &File);
    bool IsEmpty() const { return FHashes.isEmpty(); }
    bool Contains(const QString &Name) const { return FHashes.contains(Name); }

    // Takes as long for an unknown user as for a wrong password, so names cannot be probed.
    bool Verify(const QString &Name, const QByteArray &Password) const;

    // Adds Name or replaces its password, and writes File atomically, readable by its owner
    // only. Throws EStorageError.
    static void SetPassword(const QString &File, const QString &Name, const QByteArray &Password);
    // A name is one line of printable characters without ':' and without surrounding blanks.
    static bool ValidName(const QString &Name);
    static QByteArray Hash(const QByteArray &Password);

private:
    QHash<QString, QByteArray> FHashes;
};
