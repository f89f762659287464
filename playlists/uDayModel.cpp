#include "playlists/uDayModel.h"

#include "clocks/uTimerPackeges.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSongsModule.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uStatTasks.h"
#include "rules/uArTimeRanges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString IncompleteQuestion =
    u"Play lista jest nie kompletna (nie obejmuje całego dnia).\r\nPo akceptacji, zmiany nie będą możliwe.\r\n"
    u"Czy pomimo to chcesz ją zaakceptować?"_s;
const QString PreviousDayFirst = u"Najpierw należy zaakceptować play liste na dzień poprzedni."_s;
const QString StepBackAcceptedQuestion = u"Play lista na dzień %1 jest zatwierdzona. Czy cofnąć ją do edycji?\r\n"
                                         u"Jej emisje zostają w bazie danych, a plik historii zostanie odłożony: "
                                         u"\"Przywróć zatwierdzoną\" przywróci dzień takim, jaki był."_s;
const QString RestoreAcceptedQuestion =
    u"Dzień %1 wróci do zatwierdzonej play listy; zmiany wprowadzone po jej cofnięciu zostaną utracone. "
    u"Czy kontynuować?"_s;
const QString SetAsideSuffix = u"odlozona"_s;
const QString DropPlaylistQuestion = u"Play lista zostanie skasowana. Czy kontynuować?"_s;
const QString ClearClockQuestion = u"Zegar zostanie wyczyszczony. Czy kontynuować?"_s;
const QString ClearHistoryQuestion =
    u"Wykasowane zostanaą wszelki statystyki dotychczsowych play list a także wszystkie ułożone juz play "
    u"listy. Czas startowy programu zostanie ustawiony na dzień dzisiejszy. Czy kontynuować?"_s;

TDateTime DateOnly(TDateTime Value)
{
    return std::isfinite(Value) ? std::floor(Value) : 0;
}

QString DayText(TDateTime Day)
{
    return DecodeDate(Day).toString(u"dd.MM.yyyy"_s);
}

class TSongsModulePlayHistory : public IDayPlayHistory
{
public:
    void ClearHistory() override
    {
        if (!SongsModule)
            return;
        // A queued acceptance must not land after the history was cleared.
        SongsModule->WaitForQueue();
        SongsModule->ClearHistory();
    }
};

void RemoveFilesWithExt(TDayFileKind Kind, const QString &Ext)
{
    const QDir Folder(AppFilePath(DayFolderName(Kind)));
    for (const QFileInfo &File : Folder.entryInfoList(QDir::Files))
        if (File.suffix().compare(Ext, Qt::CaseInsensitive) == 0)
            QFile::remove(File.absoluteFilePath());
}

} // namespace

IDayPlayHistoryPtr SongsModulePlayHistory()
{
    static const IDayPlayHistoryPtr History = std::make_shared<TSongsModulePlayHistory>();
    return History;
}

TDayModel::TDayModel(std::shared_ptr<IDayDialogs> Dialogs, IPlaylistLibraryPtr Library, IDayPlayHistoryPtr History)
    : FDialogs(std::move(Dialogs)), FLibrary(Library ? std::move(Library) : SongsModuleLibrary()),
      FHistory(History ? std::move(History) : SongsModulePlayHistory()),
      FPlaylist(std::make_unique<TResultModel>(FDialogs, FLibrary))
{}

TDayModel::~TDayModel() = default;

void TDayModel::SetTaskSink(TResultModel::TTaskSink Sink)
{
    FTaskSink = Sink;
    FPlaylist->SetTaskSink(std::move(Sink));
}

QString TDayModel::MissingHistoryText() const
{
    return u"Brak play listy na dzień %1."_s.arg(DayText(FDay));
}

QString TDayModel::PrintTitle() const
{
    return u"Play lista na dzień %1"_s.arg(
        QLocale(QLocale::Polish, QLocale::Poland).toString(DecodeDate(FDay), u"d MMMM yyyy (dddd)"_s));
}

QString TDayModel::StepBackCaption() const
{
    switch (FView) {
    case TDayView::History: return u"Przywróć"_s;
    case TDayView::Future: return u"Wyczyść"_s;
    default: return u"Przywróć zegar"_s;
    }
}

// ---- Which page

TDayView TDayModel::DayState(TDateTime Day)
{
    if (!ExistingDayFileName(TDayFileKind::History, Day).isEmpty())
        return TDayView::History;
    if (!ExistingDayFileName(TDayFileKind::Current, Day).isEmpty())
        return TDayView::Pending;
    if (!ExistingDayFileName(TDayFileKind::Plan, Day).isEmpty())
        return TDayView::Future;
    return TDayView::Empty;
}

TDateTime TDayModel::StartDay()
{
    return ArTimeRanges ? DateOnly(ArTimeRanges->First()) : 0;
}

QString TDayModel::PreviousDayBlocksAcceptance(TDateTime Day)
{
    const TDateTime Date = DateOnly(Day);
    return ExistingDayFileName(TDayFileKind::History, Date - 1).isEmpty() && Date > StartDay() ? PreviousDayFirst
                                                                                               : QString();
}

TDayView TDayModel::ShowDay(TDateTime Date, bool Force)
{
    // Reading the shown page back from its files would repeat what it holds and its messages;
    // another day, or another page of the same day, is always left with its saves.
    if (!Force && DateOnly(Date) == FDay && FView == DayState(DateOnly(Date)))
        return FView;
    return ShowDayWith(Date, nullptr);
}

TDayView TDayModel::ShowSavedDay(TDateTime Day, std::unique_ptr<TResultModel> Playlist)
{
    return ShowDayWith(Day, std::move(Playlist));
}

TDayView TDayModel::ShowDayWith(TDateTime Date, std::unique_ptr<TResultModel> Saved)
{
    TWaitCursor Wait;
    const TDateTime Day = DateOnly(Date);
    // Always leave the shown page with its saves: reloading the same page (another day, or
    // the same day again) would otherwise drop unsaved edits. Only then is a stopped
    // acceptance finished, so that it compares the marker with the playlist as it was saved.
    SwitchView(DayState(Day), true).ThrowIfFailed();
    FinishStoppedAcceptance(Day);
    const TDayView State = DayState(Day);
    SetView(State);
    FDay = Day;
    // Reading back the file just written from it costs as much as a good part of the draw.
    const bool Adopted = State == TDayView::Pending && Saved;
    if (Adopted) {
        FPlaylist = std::move(Saved);
        FPlaylist->SetTaskSink(FTaskSink);
    }
    FPlaylist->SetDay(Day);
    FReadError.clear();
    switch (State) {
    case TDayView::History:
        FHistoryLoaded = FHistoryView.LoadHistoryView(DayFileName(TDayFileKind::History, Day));
        break;
    case TDayView::Pending:
        if (const QString File = DayFileName(TDayFileKind::Current, Day); Adopted)
            FPlaylist->SetFileName(File);
        else if (!FPlaylist->LoadCurrentFile(File))
            FReadError = u"Nie można odczytać pliku \"%1\"."_s.arg(QDir::toNativeSeparators(File));
        break;
    case TDayView::Future: FClock.LoadClock(DayFileName(TDayFileKind::Plan, Day), &FReadError); break;
    default: break;
    }
    // The page of a damaged file looks like an empty day: say why, or the day would be planned
    // anew over a file that may yet be repaired.
    if (!FReadError.isEmpty())
        ShowError(FReadError);
    return State;
}

void TDayModel::FinishStoppedAcceptance(TDateTime Day)
{
    // A day whose acceptance was stopped part way (a crash, a lost server) is accepted before
    // it is shown: its pending page would offer a playlist whose plays the server may hold.
    // Only a day with the acceptance's marker: a history day that keeps its current file
    // otherwise is one the user may step back to that playlist.
    if (!QFileInfo::exists(AcceptingFileName(Day)))
        return;
    QString Error;
    if (!CompleteAcceptedDay(Day, &Error, FLibrary) && !Error.isEmpty())
        ShowError(Error);
}

TSaveResult TDayModel::SwitchView(TDayView View, bool Force)
{
    if (Force || View != FView) {
        if (FView == TDayView::Future) {
            if (!FClock.FileName().isEmpty())
                if (TSaveResult Saved = FClock.SaveClock(FClock.FileName()); !Saved)
                    return Saved;
            if (View != TDayView::Pending)
                ResetClock();
        }
        if (FView == TDayView::Pending) {
            if (!FPlaylist->FileName().isEmpty())
                if (TSaveResult Saved = FPlaylist->SaveCurrentFile(FPlaylist->FileName(), false); !Saved)
                    return Saved;
            FPlaylist->ClearRows();
        }
    }
    if (View != FView)
        SetView(View);
    return {};
}

void TDayModel::SetView(TDayView View)
{
    if (View != TDayView::History) {
        FHistoryView.Clear();
        FHistoryLoaded = false;
    }
    if (View != TDayView::Pending)
        FPlaylist->ClearRows();
    FView = View;
}

TSaveResult TDayModel::LeaveDay()
{
    return SwitchView(TDayView::None, true);
}

void TDayModel::ResetClock()
{
    // Loading no file empties the clock, its name and its file name.
    FClock.LoadClock(QString());
}

// ---- Navigation

bool TDayModel::CanGoBack() const
{
    return FDay > StartDay();
}

bool TDayModel::PreviousDay()
{
    if (!CanGoBack())
        return false;
    ShowDay(FDay - 1, true);
    return true;
}

void TDayModel::NextDay()
{
    ShowDay(FDay + 1, true);
}

QString TDayModel::GenerationRefusal() const
{
    if (FView == TDayView::Future && FClock.Count() == 0)
        return u"Zegar dnia jest pusty: nie ma z czego ułożyć play listy. Dodaj do niego kategorie lub audycje "
               u"albo wybierz inny zegar."_s;
    return {};
}

// ---- Accepting

bool TDayModel::Accept()
{
    if (FView != TDayView::Pending || FPlaylist->LineCount() == 0)
        return false;
    if (!FPlaylist->IsComplete() && !AskYesNo(IncompleteQuestion))
        return false;
    if (const QString Refusal = PreviousDayBlocksAcceptance(FDay); !Refusal.isEmpty()) {
        if (FDialogs)
            FDialogs->ShowMessage(TDialogKind::Error, Refusal);
        return false;
    }
    if (FPlaylist->FileName().isEmpty())
        FPlaylist->SetFileName(DayFileName(TDayFileKind::Current, FDay));
    if (FDialogs && !FDialogs->ExportDayMix(*FPlaylist, FDay))
        return false;
    if (!FPlaylist->AcceptDay(FDay))
        return false;
    // The new history replaces what was kept aside: the server holds the plays of both.
    QFile::remove(SetAsideHistoryFileName(FDay));
    // The working files are gone; leaving the page must not write the current file again.
    FPlaylist->ClearRows();
    ShowDay(FDay, false);
    return true;
}

// ---- Stepping back

bool TDayModel::StepBack()
{
    switch (FView) {
    case TDayView::History: return StepBackFromHistory();
    case TDayView::Pending: return StepBackFromPending();
    case TDayView::Future: return StepBackFromFuture();
    default: return false;
    }
}

bool TDayModel::StepBackFromHistory()
{
    if (FDialogs && !FDialogs->AskStepBackAccepted(StepBackAcceptedQuestion.arg(DayText(FDay))))
        return false;
    // The plays sent at acceptance stay on the server (a later acceptance of the day sends only
    // what is not there yet), so the file that lists them is kept aside rather than deleted.
    const QString History = ExistingDayFileName(TDayFileKind::History, FDay);
    const QString Aside = SetAsideHistoryFileName(FDay);
    if (!History.isEmpty()) {
        QFile::remove(Aside);
        if (!QFile::rename(History, Aside))
            return ShowError(u"Nie można odłożyć pliku \"%1\"."_s.arg(QDir::toNativeSeparators(History)));
    }
    FHistoryView.Clear();
    FPlaylist->LoadCurrentDay(FDay);
    SetView(TDayView::Pending);
    return true;
}

QString TDayModel::SetAsideHistoryFileName(TDateTime Day)
{
    return DayFileName(TDayFileKind::History, DateOnly(Day)) + u'.' + SetAsideSuffix;
}

bool TDayModel::CanRestoreAccepted() const
{
    const bool Page = FView == TDayView::Pending || FView == TDayView::Future || FView == TDayView::Empty;
    return Page && QFileInfo::exists(SetAsideHistoryFileName(FDay)) &&
        ExistingDayFileName(TDayFileKind::History, FDay).isEmpty();
}

bool TDayModel::RestoreAccepted()
{
    if (!CanRestoreAccepted() || !AskYesNo(RestoreAcceptedQuestion.arg(DayText(FDay))))
        return false;
    const QString History = DayFileName(TDayFileKind::History, FDay);
    if (!QFile::rename(SetAsideHistoryFileName(FDay), History))
        return ShowError(u"Nie można przywrócić pliku \"%1\"."_s.arg(QDir::toNativeSeparators(History)));
    // What the page holds was made after the step back; it goes as at acceptance, unsaved.
    if (FView == TDayView::Pending) {
        TDoubleIntegerList Starts;
        FPlaylist->CollectSongStarts(Starts);
        DropPendingPlays(FDay, std::move(Starts));
        FPlaylist->ClearRows();
    }
    ResetClock();
    DeleteWorkDayFiles(FDay);
    ShowDay(FDay, false);
    return true;
}

bool TDayModel::StepBackFromPending()
{
    if (!AskYesNo(DropPlaylistQuestion))
        return false;
    TDoubleIntegerList Starts;
    FPlaylist->CollectSongStarts(Starts);
    DropPendingPlays(FDay, std::move(Starts));
    FPlaylist->ClearRows();
    DeleteDayFile(TDayFileKind::Current, FDay);
    const QString Plan = ExistingDayFileName(TDayFileKind::Plan, FDay);
    // Without a plan the editor may still hold the clock of another day.
    if (Plan.isEmpty())
        ResetClock();
    else
        FClock.LoadClock(Plan);
    SetView(TDayView::Future);
    return true;
}

bool TDayModel::StepBackFromFuture()
{
    if (!AskYesNo(ClearClockQuestion))
        return false;
    ResetClock();
    DeleteDayFile(TDayFileKind::Plan, FDay);
    SetView(TDayView::Empty);
    return true;
}

void TDayModel::DropPendingPlays(TDateTime Day, TDoubleIntegerList Starts)
{
    if (Starts.Count() > 0)
        QueueTask(std::make_shared<TRemoveSongsPlay>(LastSongPlayTask, std::move(Starts), DateOnly(Day), FLibrary));
}

void TDayModel::DropPendingFile(const QString &FileName, TDateTime Day)
{
    TDoubleIntegerList Starts;
    try {
        ReadDayPlaylist(
            FileName, nullptr, true,
            [&Starts](std::unique_ptr<TResultSongData> Row) {
                if (Row->Song_Id >= 0)
                    Starts.AddPair(Row->Song_Id, Row->Hour);
            },
            FLibrary.get());
    } catch (const std::exception &E) {
        // The file goes anyway; only the last-play figures of its songs stay behind.
        LogMessage(PlaylistTexts::ResultLogSource(), llWarning,
                   u"Błąd odczytu pliku %1. (%2)"_s.arg(FileName, QString::fromUtf8(E.what())));
    }
    DropPendingPlays(Day, std::move(Starts));
}

// ---- Clearing the history

bool TDayModel::ClearHistory()
{
    if (!CanClearHistory() || !AskYesNo(ClearHistoryQuestion))
        return false;
    TWaitCursor Wait;
    if (FHistory)
        FHistory->ClearHistory();
    RemoveFilesWithExt(TDayFileKind::History, DayFileExt(TDayFileKind::History));
    RemoveFilesWithExt(TDayFileKind::History, SetAsideSuffix);
    // The pending playlists go too; their plays leave the last-play cache with them.
    QStringList Current;
    ListDayFiles(Current, TDayFileKind::Current);
    for (const QString &Name : Current)
        if (QFileInfo(Name).suffix().compare(DayFileExt(TDayFileKind::Current), Qt::CaseInsensitive) == 0)
            DropPendingFile(AppFilePath(DayFolderName(TDayFileKind::Current) + u'/' + Name), FileNameToDate(Name));
    RemoveFilesWithExt(TDayFileKind::Current, DayFileExt(TDayFileKind::Current));
    if (ArTimeRanges)
        ShowError(ArTimeRanges->SetFirst(NowDateTime()));
    return true;
}

// ---- Clocks and packages

bool TDayModel::ChooseClock(const QString &ClockPath)
{
    // The clock is tried on a copy first: a damaged file must leave the day's own plan as it
    // is, not replace it with an empty one.
    QString Error;
    TClockModel Probe;
    const bool Ok = Probe.SetDayClock(FDay, ClockPath, &Error) && FClock.SetDayClock(FDay, ClockPath, &Error);
    if (!Ok) {
        ShowError(Error);
        return false;
    }
    return ShowError(SwitchView(TDayView::Future, false));
}

bool TDayModel::ChooseEmptyClock()
{
    FClock.SetEmptyDayClock(FDay);
    return ShowError(SwitchView(TDayView::Future, false));
}

std::optional<TDateTime> TDayModel::ApplyPackage(const TTimerPackage &Package)
{
    const TDateTime First = FDay;
    // The package may replace the shown day's files: its work is saved and let go first, so
    // that leaving the page later cannot write over what the package put there.
    if (!ShowError(LeaveDay()))
        return std::nullopt;
    const auto Ask = [this, First, &Package](const QString &Text, bool Overwrite) {
        const bool Yes = Overwrite ? AskYesNo(Text) : (FDialogs && FDialogs->AskOkCancel(Text));
        if (Yes && Overwrite)
            for (int I = 0; I < Package.ClockCount(); ++I)
                if (const QString File = ExistingDayFileName(TDayFileKind::Current, First + I); !File.isEmpty())
                    DropPendingFile(File, First + I);
        return Yes;
    };
    const std::optional<TDateTime> Last = ::ApplyPackage(Package, First, Ask);
    ShowDay(Last.value_or(First), true);
    return Last;
}

// ---- Plumbing

bool TDayModel::ShowError(const QString &Text)
{
    if (FDialogs)
        FDialogs->ShowMessage(TDialogKind::Error, Text);
    return false;
}

bool TDayModel::ShowError(const TSaveResult &Result)
{
    return Result || ShowError(Result.Error());
}

bool TDayModel::AskYesNo(const QString &Text)
{
    return FDialogs && FDialogs->AskYesNo(TDialogKind::Confirmation, Text);
}

void TDayModel::QueueTask(const ITaskDataPtr &Task)
{
    if (FTaskSink)
        FTaskSink(Task);
}
