#include "server/uJsonText.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

// Play answers write their moments themselves; every number must come out as the JSON document
// writes it: play moments, whole days, the tiny and the huge, and what JSON cannot hold.
TEST(JsonTextTest, AppendedNumberEqualsTheDocumentsText)
{
    std::vector<double> Cases = {0.0,     -0.0,   1.0,   46001.0, 46001.5,   46001.123456789,    1.0 / 3,
                                 1e-300,  1e21,   1e300, -2.5e-7, 2958465.0, 9007199254740993.0, qInf(),
                                 -qInf(), qQNaN()};
    // And many play moments as the program makes them: a day and a second fraction.
    for (int Second = 0; Second < 86400 * 3; Second += 997)
        Cases.push_back(46000 + Second / 86400.0);
    for (const double Value : Cases) {
        QByteArray Out = "prefix";
        AppendJsonDouble(Out, Value);
        EXPECT_EQ(Out, "prefix" + JsonAscii(QJsonValue(Value))) << Value;
    }
}

// The page writer escapes names itself instead of going through a JSON document; whatever the
// text, it must write exactly what the document would, or a page would differ from the reply
// of a single record.
TEST(JsonTextTest, AppendedStringEqualsTheDocumentsText)
{
    QString EveryAscii;
    for (char16_t U = 0; U < 0x80; ++U)
        EveryAscii.append(QChar(U));
    const QString Cases[] = {
        QString(),
        QStringLiteral("Plain title 123"),
        QStringLiteral("Quote \" and backslash \\ and slash /"),
        QStringLiteral("Zażółć gęślą jaźń"),
        QStringLiteral("Tab\tnew line\ncarriage\rbell\a"),
        QStringLiteral("Note \U0001F3B5 outside the basic plane"),
        QString(QChar(0xD800)) + QStringLiteral("lone surrogate"),
        QStringLiteral("\u00A0\u00FF\u0100\uFFFD\uFEFF"),
        EveryAscii,
    };
    for (const QString &Text : Cases) {
        QByteArray Out = "prefix";
        AppendJsonString(Out, Text);
        EXPECT_EQ(Out, "prefix" + JsonString(Text)) << Text.toStdString();
        // And it reads back as the same text where the text is representable at all.
        if (!Text.contains(QChar(0xD800))) {
            EXPECT_EQ(QJsonDocument::fromJson("[" + Out.mid(6) + "]").array().at(0).toString(), Text);
        }
    }
}
