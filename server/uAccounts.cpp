/*
 * Keeps user names with their Argon2 password hashes in a text file and checks passwords against
 * them. Load fills the map that Verify reads, so no name can match before it has run. SetPassword
 * works on the file alone: it reads the accounts, changes one and writes them all back, so an
 * object already loaded sees the new password only after its next Load. Both paths read through
 * ReadAccounts, which holds entries to the same ValidName rule that SetPassword applies before
 * writing.
 */
#include "server/uAccounts.h"

#include "core/uFileUtils.h"
#include "server/uStorageError.h"

#include <QFile>
#include <QList>

#include <sodium.h>

namespace {

void InitSodium()
{
    // sodium_init returns 1 when the library is already running, so repeated calls pass and only a
    // negative result is a failure.
    if (sodium_init() < 0)
        throw EStorageError(QStringLiteral("Nie można uruchomić biblioteki libsodium."));
}

QHash<QString, QByteArray> ReadAccounts(const QString &File, bool MayBeMissing)
{
    QHash<QString, QByteArray> Hashes;
    QFile F(File);
    if (!F.exists() && MayBeMissing)
        return Hashes;
    if (!F.open(QIODevice::ReadOnly))
        throw EStorageError(QStringLiteral("Nie można odczytać pliku kont \"%1\": %2").arg(File, F.errorString()));
    int LineNo = 0;
    for (const QByteArray &Raw : F.readAll().split('\n')) {
        ++LineNo;
        const QByteArray Line = Raw.trimmed();
        if (Line.isEmpty() || Line.startsWith('#'))
            continue;
        const qsizetype Colon = Line.lastIndexOf(':');
        const QString Name = QString::fromUtf8(Line.left(Colon));
        const QByteArray Hash = Line.mid(Colon + 1);
        // A line without a colon gives -1 and one with an empty name gives 0; Colon <= 0 refuses
        // both.
        if (Colon <= 0 || !TAccounts::ValidName(Name) || !Hash.startsWith("$argon2"))
            throw EStorageError(QStringLiteral("Błędny wiersz %1 w pliku kont \"%2\".").arg(LineNo).arg(File));
        // When a name occurs twice, the later line wins.
        Hashes.insert(Name, Hash);
    }
    return Hashes;
}

} // namespace

bool TAccounts::ValidName(const QString &Name)
{
    if (Name.isEmpty() || Name.size() > 200 || Name.trimmed() != Name)
        return false;
    // Surrogate halves do not count as printable, so characters beyond U+FFFF are refused too.
    for (const QChar C : Name)
        if (C == u':' || !C.isPrint())
            return false;
    return true;
}

QByteArray TAccounts::Hash(const QByteArray &Password)
{
    InitSodium();
    char Out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(Out, Password.constData(), quint64(Password.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EStorageError(QStringLiteral("Za mało pamięci do obliczenia skrótu hasła."));
    // Out is zero-terminated; copying up to the terminator leaves the padding behind it out of the
    // file.
    return QByteArray(Out);
}

void TAccounts::Load(const QString &File)
{
    InitSodium();
    // If reading throws, the assignment never happens and the accounts loaded earlier stay in
    // force.
    FHashes = ReadAccounts(File, false);
}

bool TAccounts::Verify(const QString &Name, const QByteArray &Password) const
{
    const auto It = FHashes.constFind(Name);
    if (It == FHashes.constEnd()) {
        // A hash of nothing anybody knows, checked for unknown names so they cost the same time.
        static const QByteArray Decoy = Hash(QByteArrayLiteral("decoy password of no account"));
        const bool Matched =
            crypto_pwhash_str_verify(Decoy.constData(), Password.constData(), quint64(Password.size())) == 0;
        Q_UNUSED(Matched);
        return false;
    }
    return crypto_pwhash_str_verify(It->constData(), Password.constData(), quint64(Password.size())) == 0;
}

void TAccounts::SetPassword(const QString &File, const QString &Name, const QByteArray &Password)
{
    if (!ValidName(Name))
        throw EStorageError(QStringLiteral("Nieprawidłowa nazwa użytkownika \"%1\".").arg(Name));
    if (Password.isEmpty())
        throw EStorageError(QStringLiteral("Puste hasło."));
    QHash<QString, QByteArray> Hashes = ReadAccounts(File, true);
    Hashes.insert(Name, Hash(Password));
    QList<QString> Names = Hashes.keys();
    // QHash has no stable key order; sorting keeps unchanged accounts in the same order from one
    // write to the next.
    std::sort(Names.begin(), Names.end());
    QByteArray Text = "# Konta serwera biblioteki: nazwa:skrót hasła (RotaplannerDB --add-user NAZWA)\n";
    for (const QString &N : Names)
        Text += N.toUtf8() + ':' + Hashes.value(N) + '\n';
    QString Error;
    if (!WriteFileAtomically(File, Text, &Error))
        throw EStorageError(QStringLiteral("Nie można zapisać pliku kont \"%1\": %2").arg(File, Error));
    QFile::setPermissions(File, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
