#pragma once

#include "core/uSaveResult.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TTagNode;
class THTMLParser;
class INotifyListener;

// Loading and saving of the clock files, each module with its own messages: unlike the rule
// files these report through their own texts and sources, so the common procedures of the
// rules module (which log their own texts) are not used here.

// Parses Path into a new parser; throws what the parser throws.
std::unique_ptr<THTMLParser> ParseXmlFile(const QString &Path);
// Prints Root as a tree and replaces Path with it atomically; false with ErrorText on failure.
bool SaveTreeFile(const QString &Path, const TTagNode *Root, QString &ErrorText);
// The message of whatever a load or save threw.
QString CurrentExceptionText();
// Writes an id-numbered list file: a RootTag element carrying LastId, filled by AddItems.
// Anything thrown is logged under LogSource as ErrorFormat (%1 = the message) and returned.
TSaveResult SaveIdListFile(const QString &Path, const QString &RootTag, int LastId,
                           const std::function<void(TTagNode *Root)> &AddItems, const QString &LogSource,
                           const QString &ErrorFormat);

// The lists keep each listener once; callers hold whatever lock guards Listeners.
using TNotifyListeners = std::vector<std::shared_ptr<INotifyListener>>;
void AddUniqueListener(TNotifyListeners &Listeners, const std::shared_ptr<INotifyListener> &Listener);
void RemoveListenerFrom(TNotifyListeners &Listeners, const INotifyListener *Listener);
