#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Builds a JSON object that leaves out every member holding its default: the server reads an
// absent member as the default, so the requests stay short.
class TJSONObjWriter
{
public:
    void Reset() { FObj = QJsonObject(); }
    void WriteStr(const QString &Name, const QString &Value, const QString &Default = QString());
    void WriteInt(const QString &Name, int Value, int Default);
    // Default before Value: the argument order callers already rely on.
    void WriteFloat(const QString &Name, double Default, double Value);
    // Null or undefined values count as absent.
    void WriteObj(const QString &Name, const QJsonValue &Obj);
    const QJsonObject &GetObject() const { return FObj; }

private:
    QJsonObject FObj;
};

// Compact JSON on one line with every non-ASCII character written as a \u escape (UTF-16 code
// units), so the text survives any byte-oriented transport unchanged.
QByteArray JsonToAsciiText(const QJsonObject &Obj);
QByteArray JsonToAsciiText(const QJsonArray &Arr);
// A JSON string literal (quotes included) for Text, escaped the same way.
QByteArray JsonStringLiteral(const QString &Text);
