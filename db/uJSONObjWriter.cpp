#include "db/uJSONObjWriter.h"

#include <QJsonDocument>

void TJSONObjWriter::WriteStr(const QString &Name, const QString &Value, const QString &Default)
{
    if (Value != Default)
        FObj.insert(Name, Value);
}

void TJSONObjWriter::WriteInt(const QString &Name, int Value, int Default)
{
    if (Value != Default)
        FObj.insert(Name, Value);
}

void TJSONObjWriter::WriteFloat(const QString &Name, double Default, double Value)
{
    if (Value != Default)
        FObj.insert(Name, Value);
}

void TJSONObjWriter::WriteObj(const QString &Name, const QJsonValue &Obj)
{
    if (!Obj.isNull() && !Obj.isUndefined())
        FObj.insert(Name, Obj);
}

namespace {
// Qt writes non-ASCII characters as raw UTF-8; outside string literals JSON text is pure ASCII,
// so escaping every multi-byte sequence here escapes exactly the string contents.
QByteArray EscapeNonAscii(const QByteArray &Utf8)
{
    qsizetype I = 0;
    while (I < Utf8.size() && uchar(Utf8[I]) < 0x80)
        ++I;
    if (I == Utf8.size())
        return Utf8;
    QByteArray Out = Utf8.left(I);
    Out.reserve(Utf8.size() + Utf8.size() / 4);
    const QString Text = QString::fromUtf8(Utf8.constData() + I, Utf8.size() - I);
    static const char Hex[] = "0123456789abcdef";
    for (const QChar C : Text) {
        const ushort U = C.unicode();
        if (U < 0x80) {
            Out.append(char(U));
            continue;
        }
        const char Esc[6] = {'\\', 'u', Hex[(U >> 12) & 15], Hex[(U >> 8) & 15], Hex[(U >> 4) & 15], Hex[U & 15]};
        Out.append(Esc, 6);
    }
    return Out;
}
} // namespace

QByteArray JsonToAsciiText(const QJsonObject &Obj)
{
    return EscapeNonAscii(QJsonDocument(Obj).toJson(QJsonDocument::Compact));
}

QByteArray JsonToAsciiText(const QJsonArray &Arr)
{
    return EscapeNonAscii(QJsonDocument(Arr).toJson(QJsonDocument::Compact));
}

QByteArray JsonStringLiteral(const QString &Text)
{
    // Wrapping in an array is the cheapest way to borrow Qt's string escaping.
    const QByteArray Wrapped = JsonToAsciiText(QJsonArray{Text});
    return Wrapped.mid(1, Wrapped.size() - 2);
}
