#pragma once

#include <QByteArray>
#include <QString>

// Windows-1250 is the byte form of every rule, clock, playlist and export file.
QByteArray ToCp1250(const QString &Text);
QString FromCp1250(const QByteArray &Bytes);

// Replaces Path atomically (temporary file beside it, flush, rename): a failed or interrupted
// save leaves the old file as it was. Creates missing folders. On failure returns false and puts
// the system's reason in ErrorText.
bool WriteFileAtomically(const QString &Path, const QByteArray &Data, QString *ErrorText = nullptr);
