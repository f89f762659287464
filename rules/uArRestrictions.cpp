#include "rules/uArRestrictions.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"

#include <QFileInfo>

#include <exception>

bool LoadRestrictionFile(const QString &FileName, const QString &RootTag,
                         const std::function<void(TTagNode *Root)> &Reader)
{
    const QString Path = AppFilePath(FileName);
    if (!QFileInfo::exists(Path)) {
        LogMessage(OptionsLogSource(), llWarning, MissingFileText(Path));
        return false;
    }
    // Anything in the file's place that cannot be read is a load error, not a missing file.
    QString Why;
    try {
        THTMLParser Parser;
        Parser.LoadFromFile(Path, false);
        TTagNode *Root = FindChildTag(Parser.Root(), RootTag);
        if (!Root)
            return false;
        Reader(Root);
        return true;
    } catch (const EArError &E) {
        Why = E.Message();
    } catch (const std::exception &E) {
        Why = QString::fromUtf8(E.what());
    }
    LogMessage(OptionsLogSource(), llError, LoadErrorText(Path, Why));
    return false;
}

bool SaveRestrictionFile(const QString &FileName, const QStringList &Lines)
{
    return SaveXmlLines(AppFilePath(FileName), Lines);
}

QString IndentText(int Level)
{
    return QString(2 * Level, u' ');
}

void InitRestrictions()
{
    if (!ArTimeRanges) {
        ArTimeRanges = std::make_unique<TArTimeRanges>();
        ArTimeRanges->Load();
    }
    if (!ArFreqGroups) {
        ArFreqGroups = std::make_unique<TArFreqGroups>();
        ArFreqGroups->Load();
    }
    if (!ArDisabledLabels) {
        ArDisabledLabels = std::make_unique<TArDisabledLabels>();
        ArDisabledLabels->Load();
    }
    if (!ArSeparations) {
        ArSeparations = std::make_unique<TArSeparations>();
        ArSeparations->Load();
    }
}

void DoneRestrictions()
{
    if (ArTimeRanges) {
        ArTimeRanges->Shutdown();
        ArTimeRanges.reset();
    }
    if (ArFreqGroups) {
        ArFreqGroups->Shutdown();
        ArFreqGroups.reset();
    }
    if (ArDisabledLabels) {
        ArDisabledLabels->Shutdown();
        ArDisabledLabels.reset();
    }
    if (ArSeparations) {
        ArSeparations->Shutdown();
        ArSeparations.reset();
    }
}
