#include "clocks/uClockFiles.h"

#include "core/uArError.h"
#include "core/uFileUtils.h"
#include "rules/HTMLParser.h"

#include <exception>

std::unique_ptr<THTMLParser> ParseXmlFile(const QString &Path)
{
    auto Parser = std::make_unique<THTMLParser>();
    Parser->LoadFromFile(Path, false);
    return Parser;
}

bool SaveTreeFile(const QString &Path, const TTagNode *Root, QString &ErrorText)
{
    const QStringList Lines = SplitPrintedLines(PrintTagTree(Root, true, true));
    return WriteFileAtomically(Path, XmlLinesToBytes(Lines), &ErrorText);
}

QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const EArError &E) {
        return E.Message();
    } catch (const std::exception &E) {
        return QString::fromLocal8Bit(E.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}
