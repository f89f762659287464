/*
 * Reads the time profiles from their XML file into memory, keeps them ordered by name and writes
 * them back. Load passes each name through AddProfile, which refuses duplicates and finds the
 * sorted place; Save turns the list into text with FileLines and replaces the file in one step.
 * Renaming a profile through its own SetName goes past both rules, so the caller has to check the
 * new name first and call Sort afterwards.
 */
#include "rules/uTimeProfilesManager.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"
#include "rules/uArRestrictions.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace {

const QString LogSource = QStringLiteral("Profile czasowe");
const QString RootTag = QStringLiteral("profiles");
const QString ProfileTag = QStringLiteral("profile");
const QString RangeTag = QStringLiteral("range");

// Throws instead of returning a failure, so that one unreadable time leaves the nested loops of
// Load at once.
QTime ReadTime(const TTagNode *Node, const QString &Attr)
{
    const QString Text = Node->Attr(Attr);
    QTime Time;
    if (!TextToProfileTime(Text, Time))
        throw EArError(QStringLiteral("\"%1\" nie jest poprawnym czasem").arg(Text));
    return Time;
}

// Ignores letter case just as IndexOf does, so names that compare equal here are the ones
// AddProfile refuses.
bool NameLess(const std::unique_ptr<TTimeProfileData> &A, const std::unique_ptr<TTimeProfileData> &B)
{
    return QString::compare(A->Name(), B->Name(), Qt::CaseInsensitive) < 0;
}

} // namespace

QString ProfileTimeToText(const QTime &Time)
{
    return Time.toString(QStringLiteral("HH:mm:ss"));
}

// Leaves Time untouched when it returns false. "6:00" gives 06:00:00; "24:00" fits the pattern but
// is refused by isValid, as hours end at 23.
bool TextToProfileTime(const QString &Text, QTime &Time)
{
    static const QRegularExpression Pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch Match = Pattern.match(Text);
    if (!Match.hasMatch())
        return false;
    // The group of the seconds is optional and has length 0 when the text stops after the minutes.
    const int Seconds = Match.capturedLength(3) > 0 ? Match.captured(3).toInt() : 0;
    const QTime Read(Match.captured(1).toInt(), Match.captured(2).toInt(), Seconds);
    if (!Read.isValid())
        return false;
    Time = Read;
    return true;
}

QString TTimeProfilesManager::FileName()
{
    return QStringLiteral("profileczasowe.xml");
}

bool TTimeProfilesManager::Load()
{
    // Cleared before the file is looked for, so a missing file leaves an empty list and not the
    // previous profiles.
    FProfiles.clear();
    const QString Path = AppFilePath(FileName());
    if (!QFileInfo::exists(Path))
        return true;
    try {
        THTMLParser Parser;
        Parser.LoadFromFile(Path, false);
        const TTagNode *Root = FindChildTag(Parser.Root(), RootTag);
        if (!Root)
            throw EArError(MissingRootReason(Path, RootTag));
        for (const TTagNode *Node : FindTags(Root, ProfileTag)) {
            // Of two profiles with the same name the first wins; the later one is skipped together
            // with its ranges.
            TTimeProfileData *Profile = AddProfile(Node->AttrText(QStringLiteral("name")));
            if (!Profile)
                continue;
            // Ranges are added one at a time, so after an unreadable time the profile stays with
            // the ranges read before it.
            for (const TTagNode *Range : FindTags(Node, RangeTag))
                Profile->AddRange(ReadTime(Range, QStringLiteral("start")), ReadTime(Range, QStringLiteral("stop")));
        }
    } catch (const std::exception &E) {
        LogMessage(LogSource, llError,
                   QStringLiteral("Blad otwarcia pliku %1. %2").arg(Path, QString::fromUtf8(E.what())));
        ReportDamagedFile(LogSource, Path, QString::fromUtf8(E.what()));
        return false;
    }
    // Reading can end without an exception although the file is marked as damaged; the profiles
    // then stay in the list, but the result is false.
    ReportIfDamaged(LogSource, Path);
    return !IsDamagedFile(Path);
}

QStringList TTimeProfilesManager::FileLines() const
{
    QStringList Lines;
    Lines << QStringLiteral("<%1>").arg(RootTag);
    for (const auto &Profile : FProfiles) {
        // All three values are filled in by one arg call, so a percent sign followed by a digit in
        // a name is not taken for a placeholder.
        Lines << QStringLiteral("%1<%2 name=\"%3\">").arg(IndentText(1), ProfileTag, EscapeXmlText(Profile->Name()));
        for (int I = 0; I < Profile->RangeCount(); ++I) {
            const TRangeData &Range = Profile->RangeAt(I);
            Lines << QStringLiteral("%1<%2 start=\"%3\" stop=\"%4\"/>")
                         .arg(IndentText(2), RangeTag, ProfileTimeToText(Range.Start), ProfileTimeToText(Range.Stop));
        }
        Lines << QStringLiteral("%1</%2>").arg(IndentText(1), ProfileTag);
    }
    Lines << QStringLiteral("</%1>").arg(RootTag);
    return Lines;
}

TSaveResult TTimeProfilesManager::Save()
{
    const QString Path = AppFilePath(FileName());
    QString Why;
    if (WriteFileAtomically(Path, XmlLinesToBytes(FileLines()), &Why))
        return {};
    LogMessage(LogSource, llError, QStringLiteral("Blad zapisu pliku %1. %2").arg(Path, Why));
    return TSaveResult::Failed(SaveErrorText(Path, Why));
}

TTimeProfileData *TTimeProfilesManager::AddProfile(const QString &Name)
{
    if (Exists(Name))
        return nullptr;
    auto Profile = std::make_unique<TTimeProfileData>(Name);
    // The search relies on the list being in order already, hence the need for Sort after a
    // rename. The profile lives behind a unique_ptr, so the returned pointer survives later
    // insertions and sorting, until the profile is deleted or Load clears the list.
    auto Pos = std::upper_bound(FProfiles.begin(), FProfiles.end(), Profile, NameLess);
    return FProfiles.insert(Pos, std::move(Profile))->get();
}

void TTimeProfilesManager::Delete(const QString &Name)
{
    const int Index = IndexOf(Name);
    if (Index >= 0)
        FProfiles.erase(FProfiles.begin() + Index);
}

bool TTimeProfilesManager::Exists(const QString &Name) const
{
    return IndexOf(Name) >= 0;
}

void TTimeProfilesManager::Sort()
{
    std::stable_sort(FProfiles.begin(), FProfiles.end(), NameLess);
}

// Walks the whole list instead of halving it, so it also finds names while the order is stale
// after a rename.
int TTimeProfilesManager::IndexOf(const QString &Name) const
{
    for (int I = 0; I < Count(); ++I)
        if (QString::compare(FProfiles[I]->Name(), Name, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}
