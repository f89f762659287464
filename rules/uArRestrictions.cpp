#include "rules/uArRestrictions.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

QString ProblemList(const QStringList &Problems)
{
    // The first few problems say enough; a badly broken file would flood the message otherwise.
    constexpr int Shown = 5;
    QString List = Problems.mid(0, Shown).join(QStringLiteral("; "));
    if (Problems.size() > Shown)
        List += QStringLiteral("; … (razem %1)").arg(Problems.size());
    return List;
}

} // namespace

bool LoadRestrictionFile(const QString &FileName, const QString &RootTag,
                         const std::function<void(TTagNode *Root)> &Reader, TRuleFileState &State)
{
    State.Reset();
    const QString Path = AppFilePath(FileName);
    if (!QFileInfo::exists(Path)) {
        LogMessage(OptionsLogSource(), llWarning, MissingFileText(Path));
        return false;
    }
    // Anything in the file's place that cannot be read is a load error, not a missing file.
    QString Why;
    bool Failed = false;
    bool Complete = false;
    try {
        THTMLParser Parser;
        Parser.OnSyntaxWarning = [&State](THTMLParser *, const QString &Text) { State.Note(Text); };
        Parser.LoadFromFile(Path, false);
        if (TTagNode *Root = FindChildTag(Parser.Root(), RootTag)) {
            Reader(Root);
            Complete = true;
        } else {
            State.Note(MissingRootReason(Path, RootTag));
        }
    } catch (const EArError &E) {
        Why = E.Message();
        Failed = true;
    } catch (const std::exception &E) {
        Why = QString::fromUtf8(E.what());
        Failed = true;
    }
    if (Failed) {
        LogMessage(OptionsLogSource(), llError, LoadErrorText(Path, Why));
        State.Note(Why);
    }
    if (State.Damaged())
        ReportDamagedFile(OptionsLogSource(), Path, ProblemList(State.Problems()));
    return Complete;
}

TSaveResult SaveRestrictionFile(const QString &FileName, const QStringList &Lines, TRuleFileState &State)
{
    const QString Path = AppFilePath(FileName);
    // The file layer keeps the damaged file before it writes over it (and writes nothing
    // without that copy); values the reader clamped are damage it cannot see by itself.
    if (State.Damaged() && !IsDamagedFile(Path))
        NoteDamagedFile(Path, ProblemList(State.Problems()));
    TSaveResult Result = SaveXmlLines(Path, Lines);
    if (Result)
        State.Reset();
    return Result;
}

int ReadBoundedInt(const TTagNode *Node, const QString &Name, int Default, int Min, int Max, TRuleFileState &State)
{
    const int Value = Node->AttrInt(Name, Default);
    if (Value >= Min && Value <= Max)
        return Value;
    State.Note(QStringLiteral("%1=\"%2\" poza zakresem %3..%4").arg(Name).arg(Value).arg(Min).arg(Max));
    return std::clamp(Value, Min, Max);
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
    // Every rule set is saved and freed even when an earlier one failed to save.
    TSaveResult Result;
    if (ArTimeRanges) {
        Result &= ArTimeRanges->Shutdown();
        ArTimeRanges.reset();
    }
    if (ArFreqGroups) {
        Result &= ArFreqGroups->Shutdown();
        ArFreqGroups.reset();
    }
    if (ArDisabledLabels) {
        Result &= ArDisabledLabels->Shutdown();
        ArDisabledLabels.reset();
    }
    if (ArSeparations) {
        Result &= ArSeparations->Shutdown();
        ArSeparations.reset();
    }
    Result.ThrowIfFailed();
}
