#include "songfiles/uDatFile.h"

#include "core/uFileUtils.h"

#include <QFile>

namespace {

TDatFile::TLine ParseLine(const QByteArray &Raw)
{
    TDatFile::TLine Line;
    Line.Raw = Raw;
    // "=" is a single byte in the code page, so splitting the bytes splits the text.
    const qsizetype Eq = Raw.indexOf('=');
    Line.HasSeparator = Eq >= 0;
    if (Line.HasSeparator) {
        Line.Name = FromCp1250(Raw.left(Eq));
        Line.Value = FromCp1250(Raw.mid(Eq + 1));
    } else {
        Line.Value = FromCp1250(Raw);
    }
    return Line;
}

// A line break inside a value would end the line early and turn the rest of the value into a
// line of its own, possibly one that looks like a key of the playout system.
QString SingleLine(QString Text)
{
    for (QChar &C : Text) {
        if (C == u'\r' || C == u'\n')
            C = u' ';
    }
    return Text;
}

} // namespace

bool TDatFile::LoadFromFile(const QString &FileName, QString *ErrorText)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        if (ErrorText)
            *ErrorText = File.errorString();
        FLines.clear();
        return false;
    }
    LoadFromBytes(File.readAll());
    return true;
}

void TDatFile::LoadFromBytes(const QByteArray &Bytes)
{
    FLines.clear();
    const QList<QByteArray> Lines = SplitLines(Bytes);
    for (const QByteArray &Raw : Lines)
        FLines.append(ParseLine(Raw));
}

QList<QByteArray> TDatFile::SplitLines(const QByteArray &Bytes)
{
    QList<QByteArray> Lines;
    qsizetype Start = 0;
    const qsizetype Size = Bytes.size();
    while (Start < Size) {
        qsizetype End = Start;
        while (End < Size && Bytes[End] != '\r' && Bytes[End] != '\n')
            ++End;
        Lines.append(Bytes.mid(Start, End - Start));
        if (End + 1 < Size && Bytes[End] == '\r' && Bytes[End + 1] == '\n')
            ++End;
        Start = End + 1;
    }
    return Lines;
}

QByteArray TDatFile::ToBytes() const
{
    QByteArray Out;
    for (const TLine &L : FLines) {
        Out += L.Raw;
        Out += "\r\n";
    }
    return Out;
}

bool TDatFile::SaveToFile(const QString &FileName, QString *ErrorText) const
{
    return WriteFileAtomically(FileName, ToBytes(), ErrorText);
}

int TDatFile::IndexOfName(const QString &Key) const
{
    for (int I = 0; I < Count(); ++I) {
        const TLine &L = FLines.at(I);
        if (L.HasSeparator && L.Name.compare(Key, Qt::CaseInsensitive) == 0)
            return I;
    }
    return -1;
}

QString TDatFile::Value(const QString &Key) const
{
    const int I = IndexOfName(Key);
    return I < 0 ? QString() : FLines.at(I).Value;
}

QString TDatFile::Take(const QString &Key)
{
    const int I = IndexOfName(Key);
    if (I < 0)
        return QString();
    return FLines.takeAt(I).Value;
}

void TDatFile::SetValue(const QString &Key, const QString &Value)
{
    const int I = IndexOfName(Key);
    if (Value.isEmpty()) {
        if (I >= 0)
            FLines.removeAt(I);
        return;
    }
    if (I >= 0)
        FLines[I] = MakeLine(Key, Value);
    else
        FLines.append(MakeLine(Key, Value));
}

TDatFile::TLine TDatFile::MakeLine(const QString &Name, const QString &Value)
{
    // Parsed back from its bytes, so the line holds what a later reader of the file will see.
    return ParseLine(ToCp1250(SingleLine(Name) + u'=' + SingleLine(Value)));
}
