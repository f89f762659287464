/*
 * Holds the steps shared by the clock files: parsing, printing with atomic replacement, and
 * turning whatever was thrown into a message. SaveIdListFile has the caller fill a new tree and
 * passes it to SaveTreeFile, so trouble in either step ends in one log entry and one failed
 * result. The listener helpers do no locking of their own.
 */
#include "clocks/uClockFiles.h"

#include "clocks/uCategory.h"
#include "core/uArError.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"

#include <algorithm>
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
        // Rethrows the exception being handled, so this may be called only from within a catch
        // block; elsewhere it would end the program.
        throw;
    } catch (const EArError &E) {
        return E.Message();
    } catch (const std::exception &E) {
        return QString::fromLocal8Bit(E.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

TSaveResult SaveIdListFile(const QString &Path, const QString &RootTag, int LastId,
                           const std::function<void(TTagNode *Root)> &AddItems, const QString &LogSource,
                           const QString &ErrorFormat)
{
    try {
        THTMLParser Tree;
        TTagNode *Root = Tree.Root()->AddTag(RootTag);
        Root->SetAttrInt(QStringLiteral("lastId"), LastId);
        // Runs before anything is written, so a throw here leaves the existing file as it was.
        AddItems(Root);
        QString Error;
        if (!SaveTreeFile(Path, Tree.Root(), Error))
            throw EArError(Error);
        return {};
    } catch (...) {
        const QString Text = ErrorFormat.arg(CurrentExceptionText());
        LogMessage(LogSource, llError, Text);
        return TSaveResult::Failed(Text);
    }
}

void AddUniqueListener(TNotifyListeners &Listeners, const std::shared_ptr<INotifyListener> &Listener)
{
    if (Listener && std::find(Listeners.begin(), Listeners.end(), Listener) == Listeners.end())
        Listeners.push_back(Listener);
}

void RemoveListenerFrom(TNotifyListeners &Listeners, const INotifyListener *Listener)
{
    // Compares addresses; a listener that is not in the list changes nothing.
    std::erase_if(Listeners, [Listener](const auto &L) { return L.get() == Listener; });
}
