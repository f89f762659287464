#include "rules/uArRestrictions.h"

#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"

#include <QFileInfo>

bool LoadRestrictionFile(const QString &FileName, const QString &RootTag,
                         const std::function<void(TTagNode *Root)> &Reader)
{
    const QString Path = AppFilePath(FileName);
    if (!QFileInfo::exists(Path)) {
        LogMessage(OptionsLogSource(), llWarning, MissingFileText(Path));
        return false;
    }
    return LoadXmlFile(Path, RootTag, Reader, TMissingFile::Silent);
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
