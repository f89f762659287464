#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

// Compact JSON text in pure ASCII: every non-ASCII character becomes a \u escape, so a reply
// line survives any code page on the way and never contains a raw line break.
QByteArray JsonAscii(const QJsonValue &Value);
QByteArray JsonAscii(const QJsonObject &Object);
// Turns the compact UTF-8 output of QJsonDocument into the escaped form above.
QByteArray EscapeNonAscii(const QByteArray &Utf8Json);
// A JSON string literal of Text, quoted and escaped.
QByteArray JsonString(const QString &Text);
// Appends exactly JsonString(Text) to Out, without the detour through a JSON document for the
// common characters (a library load writes every artist's name and album's title).
void AppendJsonString(QByteArray &Out, const QString &Text);
// Appends exactly JsonAscii(QJsonValue(Value)): play answers write a moment for every played
// song of a library, and a JSON document per number cost more than the query.
void AppendJsonDouble(QByteArray &Out, double Value);
