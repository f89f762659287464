/*
 * Replaces files whole or leaves them as they were, words the reason of a failure, and remembers
 * damaged files so that their old bytes are kept before the first overwrite. A reader notes the
 * damage; WriteFileAtomically has the copy made, writes, then drops the note. The notes and the
 * test fault share one mutex, released before file contents are read or written, the fault is
 * called or a message is logged. It is not recursive, so code holding it must not call a function
 * that takes it.
 */
#include "core/uFileUtils.h"

#include "core/uMsgLog.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>

QByteArray ToCp1250(const QString &Text)
{
    QStringEncoder Encoder("windows-1250");
    return Encoder.encode(Text);
}

QString FromCp1250(const QByteArray &Bytes)
{
    QStringDecoder Decoder("windows-1250");
    return Decoder.decode(Bytes);
}

QString Windows1250TextProblem(const QByteArray &Bytes)
{
    // The byte-order marks come before the zero byte test: UTF-16 text in Latin letters is full of
    // zero bytes and would otherwise be reported as no text at all. Empty input passes.
    if (Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("Plik jest zapisany w kodowaniu UTF-16, a nie Windows-1250.");
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("Plik jest zapisany w kodowaniu UTF-8, a nie Windows-1250.");
    if (Bytes.contains('\0'))
        return QStringLiteral("Plik nie jest plikiem tekstowym.");
    return {};
}

namespace {

struct TFileLayerState
{
    QMutex Lock;
    TWriteFault Fault;
    struct TDamage
    {
        QString Reason;
        bool Reported = false;
    };
    QHash<QString, TDamage> Damaged; // by absolute path
};

TFileLayerState &FileLayer()
{
    static TFileLayerState S;
    return S;
}

QAtomicInt DamageReports;

// One file must give one key however its path is spelled: "a/../b.txt" and "b.txt" get the same
// one. Relative paths follow the current folder at the time of the call; symbolic links are not
// resolved.
QString KeyOf(const QString &Path)
{
    return QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
}

int InjectedFault(const QString &Path)
{
    TWriteFault Fault;
    {
        QMutexLocker Guard(&FileLayer().Lock);
        // The function is copied under the lock and called after it, so the fault may itself use
        // functions that lock.
        Fault = FileLayer().Fault;
    }
    return Fault ? Fault(KeyOf(Path)) : 0;
}

// The nearest folder of Path that exists: the one whose disk a failed write went to.
QString ExistingFolderOf(const QString &Path)
{
    QFileInfo Info(KeyOf(Path));
    QString Dir = Info.isDir() ? Info.absoluteFilePath() : Info.absolutePath();
    // With only "/data" present, "/data/a/b/x.txt" climbs from "/data/a/b" through "/data/a" to
    // "/data". A root is its own parent, which ends the loop.
    while (!Dir.isEmpty() && !QFileInfo(Dir).isDir()) {
        const QString Up = QFileInfo(Dir).absolutePath();
        if (Up == Dir)
            break;
        Dir = Up;
    }
    return Dir;
}

// Does not look at damage notes, so KeepDamagedCopy can write its copy through here without going
// round in a circle. The injected fault applies to such copies too.
bool WriteBytes(const QString &Path, const QByteArray &Data, QString *ErrorText)
{
    const auto Fail = [ErrorText](const QString &Why) {
        if (ErrorText)
            *ErrorText = Why;
        return false;
    };
    if (const int Code = InjectedFault(Path))
        return Fail(SystemErrorText(Code, Path));
    const QString Dir = QFileInfo(Path).absolutePath();
    errno = 0;
    if (!QDir().mkpath(Dir))
        return Fail(QStringLiteral("Nie można utworzyć folderu \"%1\" (%2)")
                        .arg(Dir, LastSystemErrorText(Dir, QStringLiteral("brak dostępu"))));
    QSaveFile File(Path);
    // Successful calls need not reset errno, so a value left by mkpath would be taken for the
    // reason of this write.
    errno = 0;
    bool Ok = File.open(QIODevice::WriteOnly);
    // The first failed step skips the rest. Without a successful commit the temporary file is
    // discarded and the old file stays untouched.
    Ok = Ok && File.write(Data) == Data.size();
    Ok = Ok && File.commit();
    if (Ok)
        return true;
    // Qt's save file drops the system's error number on some paths (a failed flush in commit
    // reads "Unknown error"); a disk without room for what was being written is then the likely
    // reason.
    const int Code = errno;
    if (Code == ENOSPC || Code == EDQUOT || ((Code == 0 || Code == EIO) && DiskHasNoRoomFor(Path, Data.size())))
        return Fail(DiskFullText(Path));
    return Fail(Code != 0 ? SystemErrorText(Code, Path) : File.errorString());
}

} // namespace

bool WriteFileAtomically(const QString &Path, const QByteArray &Data, QString *ErrorText)
{
    // A failure here or in the write returns with the damage still noted, so the next attempt
    // looks after the copy again.
    if (!KeepDamagedCopy(Path, ErrorText))
        return false;
    if (!WriteBytes(Path, Data, ErrorText))
        return false;
    // From now on the file holds what the program wrote; the copy of the damaged one stays.
    NoteSoundFile(Path);
    return true;
}

QString DiskFullText(const QString &Path)
{
    const QStorageInfo Disk(ExistingFolderOf(Path));
    const QString Where = Disk.isValid() ? Disk.rootPath() : ExistingFolderOf(Path);
    return QStringLiteral("brak miejsca na dysku \"%1\"").arg(QDir::toNativeSeparators(Where));
}

bool DiskHasNoRoomFor(const QString &Path, qint64 Bytes)
{
    const QStorageInfo Disk(ExistingFolderOf(Path));
    // A negative figure means the free space is unknown and does not count as full. For 10000
    // bytes the limit is 14096: 12000 free is too little, 14096 is enough.
    return Disk.isValid() && Disk.bytesAvailable() >= 0 && Disk.bytesAvailable() < Bytes + 4096;
}

QString SystemErrorText(int Code, const QString &Path)
{
    switch (Code) {
    case 0: return {};
    case ENOSPC:
    case EDQUOT: return DiskFullText(Path);
    case EACCES:
    case EPERM: return QStringLiteral("brak uprawnień");
    case EROFS: return QStringLiteral("dysk jest tylko do odczytu");
    case EIO: return QStringLiteral("błąd odczytu lub zapisu dysku");
    case ENOENT: return QStringLiteral("brak pliku lub folderu");
    case EISDIR: return QStringLiteral("w miejscu pliku jest folder");
    case ENOTDIR: return QStringLiteral("część ścieżki nie jest folderem");
    case ENAMETOOLONG: return QStringLiteral("zbyt długa nazwa pliku");
    case EMFILE:
    case ENFILE: return QStringLiteral("zbyt wiele otwartych plików");
    default: return QString::fromLocal8Bit(std::strerror(Code));
    }
}

QString LastSystemErrorText(const QString &Path, const QString &Fallback)
{
    // Read first, since later calls may change errno. The caller must have set it to 0 before the
    // operation that failed.
    const int Code = errno;
    return Code != 0 ? SystemErrorText(Code, Path) : Fallback;
}

void SetWriteFault(TWriteFault Fault)
{
    QMutexLocker Guard(&FileLayer().Lock);
    FileLayer().Fault = std::move(Fault);
}

// ---- Damaged files ----------------------------------------------------------------------

void NoteDamagedFile(const QString &Path, const QString &Reason)
{
    QMutexLocker Guard(&FileLayer().Lock);
    auto &Damage = FileLayer().Damaged[KeyOf(Path)];
    // The same damage read again (every day of a long generation reads some files anew) is
    // reported once.
    if (Damage.Reason != Reason)
        Damage = {Reason, false};
}

void NoteSoundFile(const QString &Path)
{
    QMutexLocker Guard(&FileLayer().Lock);
    FileLayer().Damaged.remove(KeyOf(Path));
}

bool IsDamagedFile(const QString &Path)
{
    QMutexLocker Guard(&FileLayer().Lock);
    return FileLayer().Damaged.contains(KeyOf(Path));
}

QString DamagedFileReason(const QString &Path)
{
    QMutexLocker Guard(&FileLayer().Lock);
    return FileLayer().Damaged.value(KeyOf(Path)).Reason;
}

QString DamagedFileText(const QString &Path, const QString &Reason)
{
    QString Why = Reason.trimmed();
    // The sentence below puts its own full stop after the reason, and the texts of
    // Windows1250TextProblem already end with one.
    while (Why.endsWith(u'.'))
        Why.chop(1);
    return QStringLiteral("Plik \"%1\" jest uszkodzony: %2. Nie zostanie zapisany, dopóki go nie zmienisz; przed "
                          "pierwszym zapisem zostanie zachowany jako \"%3\".")
        .arg(QDir::toNativeSeparators(Path), Why, QDir::toNativeSeparators(DamagedCopyPathFor(Path)));
}

void ReportDamagedFile(const QString &Source, const QString &Path, const QString &Reason)
{
    NoteDamagedFile(Path, Reason);
    {
        QMutexLocker Guard(&FileLayer().Lock);
        auto &Damage = FileLayer().Damaged[KeyOf(Path)];
        // Test and set happen under one lock, so of two threads reporting the same damage one goes
        // on to the log.
        if (Damage.Reported)
            return;
        Damage.Reported = true;
    }
    DamageReports.fetchAndAddRelaxed(1);
    LogMessage(Source, llAlert, DamagedFileText(Path, Reason));
}

void ReportIfDamaged(const QString &Source, const QString &Path)
{
    // The presence of a note decides, not the text, since a noted reason can be empty.
    if (const QString Reason = DamagedFileReason(Path); IsDamagedFile(Path))
        ReportDamagedFile(Source, Path, Reason);
}

int DamagedFileReports()
{
    return DamageReports.loadRelaxed();
}

QString DamagedCopyPathFor(const QString &Path)
{
    // An older copy may hold what an earlier damage dropped: it is never written over, unless
    // it already holds these very bytes.
    QFile Original(Path);
    const QByteArray Bytes = Original.open(QIODevice::ReadOnly) ? Original.readAll() : QByteArray();
    for (int N = 1; N < 100; ++N) {
        // When "x.dat.bak" holds other bytes, the next name tried is "x.dat.bak.2"; there is no
        // "x.dat.bak.1".
        const QString Candidate = N == 1 ? Path + QStringLiteral(".bak") : Path + QStringLiteral(".bak.%1").arg(N);
        // Anything but an older copy in the way (a folder) makes the copy fail, as it should.
        if (!QFileInfo(Candidate).isFile())
            return Candidate;
        QFile Copy(Candidate);
        if (Copy.open(QIODevice::ReadOnly) && Copy.readAll() == Bytes)
            return Candidate;
    }
    return Path + QStringLiteral(".bak");
}

bool KeepDamagedCopy(const QString &Path, QString *ErrorText)
{
    // Having nothing to keep counts as success, so WriteFileAtomically goes on for sound files and
    // for files that do not exist yet.
    if (!IsDamagedFile(Path) || !QFileInfo(Path).isFile())
        return true;
    const QString CopyPath = DamagedCopyPathFor(Path);
    QFile Original(Path);
    QString Why;
    bool Kept = false;
    if (!Original.open(QIODevice::ReadOnly)) {
        Why = Original.errorString();
    } else {
        const QByteArray Bytes = Original.readAll();
        QFile Existing(CopyPath);
        // If an earlier attempt kept the copy but could not write the new file, the same bytes are
        // found here and no second copy is made.
        Kept = (Existing.open(QIODevice::ReadOnly) && Existing.readAll() == Bytes) || WriteBytes(CopyPath, Bytes, &Why);
    }
    if (!Kept && ErrorText)
        *ErrorText = QStringLiteral("nie można zachować uszkodzonego pliku jako \"%1\": %2")
                         .arg(QDir::toNativeSeparators(CopyPath), Why);
    return Kept;
}
