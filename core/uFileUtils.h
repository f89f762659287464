#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Windows-1250 is the byte form of every rule, clock, playlist and export file.
QByteArray ToCp1250(const QString &Text);
QString FromCp1250(const QByteArray &Bytes);

// Why Bytes cannot be a text file the program wrote, empty when they can: a UTF-16 or UTF-8
// byte-order mark (a file saved again by an editor in another encoding, whose letters would be
// read wrongly) or a zero byte (a binary or damaged file).
QString Windows1250TextProblem(const QByteArray &Bytes);

// Replaces Path atomically (temporary file beside it, flush, rename): a failed or interrupted
// save leaves the old file as it was. Creates missing folders. A file noted as damaged is first
// kept as its damaged copy (KeepDamagedCopy); without that copy nothing is written. On failure
// returns false and puts the system's reason in ErrorText.
bool WriteFileAtomically(const QString &Path, const QByteArray &Data, QString *ErrorText = nullptr);

// The system's reason for a failed file operation on Path, in the program's language, from the
// error number Code: a full disk names the disk, so that the user knows what to free. Anything
// not worded here falls back to the system's own text.
QString SystemErrorText(int Code, const QString &Path);
// The reason of the last failed system call on Path, or Fallback when the system left none
// (Qt reports some write failures without a system error).
QString LastSystemErrorText(const QString &Path, const QString &Fallback);
// "brak miejsca na dysku "<mount point>"" for the disk that holds Path.
QString DiskFullText(const QString &Path);
// Whether the disk that holds Path has less room than Bytes and a few kilobytes more.
bool DiskHasNoRoomFor(const QString &Path, qint64 Bytes);

// For tests: WriteFileAtomically asks Fault about every path before writing and fails with the
// error number it answers (0 lets the write through), as the system would on a full disk. An
// empty function removes the fault.
using TWriteFault = std::function<int(const QString &Path)>;
void SetWriteFault(TWriteFault Fault);

// ---- Damaged files ----------------------------------------------------------------------
// A file the program read but could not take as it stood: another encoding, binary bytes, cut
// short, emptied, values the reader had to repair. What the reader dropped may still be needed,
// so the first write over such a file keeps it as "<name>.bak" (the next free "<name>.bak.N"
// when an older copy is there). A sound read or a successful write forgets the damage.
// Thread-safe.

// Remembers Path as damaged, with why.
void NoteDamagedFile(const QString &Path, const QString &Reason);
// Forgets a damage noted for Path.
void NoteSoundFile(const QString &Path);
bool IsDamagedFile(const QString &Path);
QString DamagedFileReason(const QString &Path);
// Notes the damage and tells the user under Source (an alert: standard error on the command
// line, a message in the window): which file, why, and where it will be kept.
void ReportDamagedFile(const QString &Source, const QString &Path, const QString &Reason);
// ReportDamagedFile for a file a read noted as damaged; nothing for a sound one.
void ReportIfDamaged(const QString &Source, const QString &Path);
// "Plik "<path>" jest uszkodzony: <reason>. ..."
QString DamagedFileText(const QString &Path, const QString &Reason);
// How many damaged files this process has reported: a command that must fail on one compares
// the count before and after its work.
int DamagedFileReports();
// When Path is noted as damaged and exists: copies it to its damaged copy. False with
// ErrorText when the copy cannot be made.
bool KeepDamagedCopy(const QString &Path, QString *ErrorText = nullptr);
// Where KeepDamagedCopy would put Path's copy now.
QString DamagedCopyPathFor(const QString &Path);
