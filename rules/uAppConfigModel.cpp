/*
 * Carries the settings between the program's globals and one value struct. Current gathers them,
 * and Apply goes the other way: folders first, then the program settings, then the rule objects,
 * each followed by its save. The class code shown here keeps no copy of its own, so both work
 * directly on the live values. MethodIndexOf and MethodsOf, like the two translations of the high
 * priority flag, must remain inverse to each other.
 */
#include "rules/uAppConfigModel.h"

#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"

#include <QDir>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

int KnownGroup(int Id)
{
    return ArFreqGroups && ArFreqGroups->FindById(Id) ? Id : -1;
}

} // namespace

TAppConfigValues TAppConfigModel::Current()
{
    TAppConfigValues V;
    V.ClocksFolder = ClocksFolder;
    V.PlaylistsFolder = PlaylistsFolder;
    // Without the groups object the four references keep the struct's default of -1.
    if (ArFreqGroups) {
        V.DefArtGr = KnownGroup(ArFreqGroups->DefArtGr());
        V.DefSongGr = KnownGroup(ArFreqGroups->DefSongGr());
        V.GlobArtGr = KnownGroup(ArFreqGroups->GlobArtGr());
        V.GlobSongGr = KnownGroup(ArFreqGroups->GlobSongGr());
    }
    if (ArOptions) {
        V.CanCut = ArOptions->GetCanCut();
        // The window's flag is the reverse of the stored one and counts only while cutting is
        // allowed; with CanCut false it reads false whatever is stored.
        V.NoCutHighPriority = V.CanCut && !ArOptions->GetCutHPrior();
    }
    V.MethodIndex = MethodIndexOf(RandMethod);
    V.ByOldestPlay = RandMethod.Contains(rmByOldestPlay);
    V.MarginDays = MarginDays;
    V.ErrorAction = RandErrorAction;
    return V;
}

QList<TFreqGroupEntry> TAppConfigModel::FreqGroups(bool SortedByName)
{
    QList<TFreqGroupEntry> Entries;
    if (!ArFreqGroups)
        return Entries;
    for (int I = 0; I < ArFreqGroups->Count(); ++I)
        Entries.append({ArFreqGroups->GroupAt(I)->Id, ArFreqGroups->GroupAt(I)->Name});
    // The stable sort leaves groups of equal name in the groups' own order.
    if (SortedByName)
        std::stable_sort(Entries.begin(), Entries.end(), [](const TFreqGroupEntry &A, const TFreqGroupEntry &B) {
            return A.Name.localeAwareCompare(B.Name) < 0;
        });
    return Entries;
}

int TAppConfigModel::MethodIndexOf(TRandMethods Methods)
{
    if (Methods.Contains(rmMethodA) && Methods.Contains(rmMethodB))
        return 2;
    // A set with neither method reads as 0, and MethodsOf turns that into rmMethodA; so does any
    // index other than 1 or 2.
    return Methods.Contains(rmMethodB) ? 1 : 0;
}

TRandMethods TAppConfigModel::MethodsOf(int MethodIndex, bool ByOldestPlay)
{
    TRandMethods Methods;
    if (MethodIndex == 1)
        Methods = {rmMethodB};
    else if (MethodIndex == 2)
        Methods = {rmMethodA, rmMethodB};
    else
        Methods = {rmMethodA};
    if (ByOldestPlay)
        Methods.Include(rmByOldestPlay);
    return Methods;
}

void TAppConfigModel::EnsureFolder(const QString &Folder, const TAskCreateFolder &AskCreate)
{
    if (Folder.isEmpty() || QDir(Folder).exists())
        return;
    // AskCreate must be callable once a folder is missing, since an empty std::function throws
    // when called. mkpath also creates missing parent folders.
    if (AskCreate(u"Katalog \"%1\" nie istnieje. Czy chcesz go utworzyć?"_s.arg(QDir::toNativeSeparators(Folder))))
        QDir().mkpath(Folder);
}

bool TAppConfigModel::Apply(const TAppConfigValues &Values, const TAskCreateFolder &AskCreate, QString *FailedRuleFile)
{
    EnsureFolder(Values.ClocksFolder, AskCreate);
    EnsureFolder(Values.PlaylistsFolder, AskCreate);

    bool Ok = true;
    bool SettingsChanged = false;
    auto Take = [&SettingsChanged](auto &Setting, const auto &Value) {
        if (Setting != Value) {
            Setting = Value;
            SettingsChanged = true;
        }
    };
    Take(ClocksFolder, Values.ClocksFolder);
    Take(PlaylistsFolder, Values.PlaylistsFolder);
    const TRandMethods Methods = MethodsOf(Values.MethodIndex, Values.ByOldestPlay);
    Take(RandMethod, Methods);
    // With the option off the stored number of days is kept for later use. Otherwise 0 is taken as
    // 1 and 250 as 100.
    if (Methods.Contains(rmByOldestPlay))
        Take(MarginDays, std::clamp(Values.MarginDays, MinMarginDays, MaxMarginDays));
    // Clamped before the cast, so the setting cannot receive a number outside reStop to reAsk.
    Take(RandErrorAction, TRandErrorAction(std::clamp(Values.ErrorAction, int(reStop), int(reAsk))));
    if (SettingsChanged)
        Ok = SaveSettings() && Ok;

    if (ArFreqGroups) {
        ArFreqGroups->SetDefArtGr(Values.DefArtGr);
        ArFreqGroups->SetDefSongGr(Values.DefSongGr);
        ArFreqGroups->SetGlobArtGr(Values.GlobArtGr);
        ArFreqGroups->SetGlobSongGr(Values.GlobSongGr);
        // A failed save does not stop the steps after it, so FailedRuleFile ends up naming the
        // last rule file that failed.
        if (!ArFreqGroups->Save()) {
            Ok = false;
            if (FailedRuleFile)
                *FailedRuleFile = AppFilePath(TArFreqGroups::FileName());
        }
    }
    if (ArOptions) {
        ArOptions->SetCanCut(Values.CanCut);
        ArOptions->SetCutHPrior(Values.CanCut && !Values.NoCutHighPriority);
        // The category file is written only after the characteristics were saved.
        if (!ArOptions->SaveCharacteristics()) {
            Ok = false;
            if (FailedRuleFile)
                *FailedRuleFile = AppFilePath(TArOptions::CharacteristicsFileName());
        } else if (!ArOptions->Save(false)) {
            Ok = false;
            if (FailedRuleFile)
                *FailedRuleFile = AppFilePath(TArOptions::CategoriesFileName());
        }
    }
    return Ok;
}
