#include "server/uJsonText.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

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
