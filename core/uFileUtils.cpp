#include "core/uFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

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

bool WriteFileAtomically(const QString &Path, const QByteArray &Data, QString *ErrorText)
{
    const QString Dir = QFileInfo(Path).absolutePath();
    if (!QDir().mkpath(Dir)) {
        if (ErrorText)
            *ErrorText = QStringLiteral("Nie można utworzyć folderu \"%1\"").arg(Dir);
        return false;
    }
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Data) != Data.size() || !File.commit()) {
        if (ErrorText)
            *ErrorText = File.errorString();
        return false;
    }
    return true;
}
