#pragma once

#include <QString>

#include <functional>
#include <memory>

class TTagNode;
class THTMLParser;

// Loading and saving of the clock files, each module with its own messages: unlike the rule
// files these report through their own texts and sources, so the common procedures of the
// rules module (which log their own texts) are not used here.

// Parses Path into a new parser; throws what the parser throws.
std::unique_ptr<THTMLParser> ParseXmlFile(const QString &Path);
// Prints Root as a tree and replaces Path with it atomically; false with ErrorText on failure.
bool SaveTreeFile(const QString &Path, const TTagNode *Root, QString &ErrorText);
// The message of whatever a load or save threw.
QString CurrentExceptionText();
