#pragma once

#include "XmlTestEnv.h"

// The rule files' tests also check that a message is logged once only, and put fixtures and
// hand-written files into the program folder.
class TRuleFilesTest : public TXmlFilesTest
{
protected:
    // True when exactly one logged line carries Source and ends with Text.
    bool Logged(const QString &Source, const QString &Text) { return LogCount(Source, Text) == 1; }

    void CopyFixture(const QString &FixtureName, const QString &Name)
    {
        WriteFileBytes(HomeFile(Name), Fixture(FixtureName));
    }
    void WriteText(const QString &Name, const QString &Text) { WriteFileBytes(HomeFile(Name), ToCp1250(Text)); }
    QByteArray HomeBytes(const QString &Name) const { return ReadFileBytes(HomeFile(Name)); }
};
