#include "server/uJsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

QByteArray EscapeNonAscii(const QByteArray &Utf8Json)
{
    bool Ascii = true;
    for (const char C : Utf8Json)
        if (static_cast<unsigned char>(C) >= 0x80) {
            Ascii = false;
            break;
        }
    if (Ascii)
        return Utf8Json;

    // Non-ASCII bytes only occur inside string literals, where a \u escape means the same thing.
    const QString Text = QString::fromUtf8(Utf8Json);
    QByteArray Out;
    Out.reserve(Utf8Json.size() + Utf8Json.size() / 2);
    static const char Hex[] = "0123456789abcdef";
    for (const QChar Ch : Text) {
        const char16_t U = Ch.unicode();
        if (U < 0x80) {
            Out.append(char(U));
            continue;
        }
        const char Escape[] = {'\\', 'u', Hex[(U >> 12) & 0xF], Hex[(U >> 8) & 0xF], Hex[(U >> 4) & 0xF], Hex[U & 0xF]};
        Out.append(Escape, sizeof(Escape));
    }
    return Out;
}

QByteArray JsonAscii(const QJsonValue &Value)
{
    // QJsonDocument only writes arrays and objects; wrapping in an array and cutting the
    // brackets gives the same text for scalars.
    const QByteArray Wrapped = QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact);
    return EscapeNonAscii(Wrapped.mid(1, Wrapped.size() - 2));
}

QByteArray JsonAscii(const QJsonObject &Object)
{
    return EscapeNonAscii(QJsonDocument(Object).toJson(QJsonDocument::Compact));
}

QByteArray JsonString(const QString &Text)
{
    return JsonAscii(QJsonValue(Text));
}

void AppendJsonDouble(QByteArray &Out, double Value)
{
    // As the JSON writer does: the shortest text that reads back as the same number, and null
    // for what JSON cannot hold.
    if (qIsFinite(Value))
        Out.append(QByteArray::number(Value, 'g', QLocale::FloatingPointShortest));
    else
        Out.append("null");
}

void AppendJsonString(QByteArray &Out, const QString &Text)
{
    static const char Hex[] = "0123456789abcdef";
    const qsizetype Start = Out.size();
    Out.reserve(Start + Text.size() + 2);
    Out.append('"');
    for (const QChar Ch : Text) {
        const char16_t U = Ch.unicode();
        if (U >= 0x20 && U < 0x7F) {
            if (U == u'"' || U == u'\\')
                Out.append('\\');
            Out.append(char(U));
        } else if (U >= 0x80 && !Ch.isSurrogate()) {
            const char Escape[] = {'\\',        'u', Hex[(U >> 12) & 0xF], Hex[(U >> 8) & 0xF], Hex[(U >> 4) & 0xF],
                                   Hex[U & 0xF]};
            Out.append(Escape, sizeof(Escape));
        } else {
            // Control characters and surrogates are rare: the document writer decides those.
            Out.truncate(Start);
            Out.append(JsonString(Text));
            return;
        }
    }
    Out.append('"');
}
