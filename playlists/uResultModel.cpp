/*
 * Keeps one day's playlist in memory: fills it from a generation or a file, edits it while keeping
 * the starts chained, and accepts it into the history. FRows owns the rows, while FLines, the
 * focus and the selection hold plain pointers to them, so a row must leave these before it is
 * freed. Edits move the later starts up to the next fixed one and call MarkModified, which updates
 * summaries and view. Acceptance passes through files and the server in a fixed order, and
 * CompleteAcceptedDay picks up one that stopped halfway.
 */
#include "playlists/uResultModel.h"

#include "clocks/uCategory.h"
#include "clocks/uClockObjList.h"
#include "core/uAppConfig.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "core/uTimeUnits.h"
#include "db/uArtistAliasesManager.h"
#include "db/uDBSongsModule.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uStatTasks.h"
#include "rules/HTMLParser.h"
#include "rules/uArOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The name is copied into the row, and FillRow later finds the clock item by that name, not by its
// id. It is empty when there is no list or the id is unknown.
QString ClockItemName(int ItemId)
{
    const TBaseClockObject *Item = ClockObjList ? ClockObjList->FindById(ItemId) : nullptr;
    return Item ? Item->Name() : QString();
}

// Category is kept as text: "12" gives 12, while an empty or non-numeric text falls back to 1.
int CategoryIdOf(const TResultSongData &Row)
{
    bool Ok = false;
    const int Id = Row.Category.toInt(&Ok);
    return Ok ? Id : 1;
}

QJsonObject PlayEntry(int Id, TDateTime Moment)
{
    return QJsonObject{{u"id"_s, Id}, {u"date"_s, Moment}};
}

class TSongsModuleArtists : public IArtistDirectory
{
public:
    QString ArtistName(int ArtistId) override { return SongsModule ? SongsModule->ArtistName(ArtistId) : QString(); }
    // Joins the aliases known to SongsModule with those of ArtistAliases; either source may be
    // absent. The two local ids start at -1 and are added as they stand, so a caller has to skip
    // negative ids, as ArtistEntries does.
    QList<int> AliasIds(int ArtistId) override
    {
        QList<int> Ids;
        int Alias1 = -1;
        int Alias2 = -1;
        if (SongsModule && SongsModule->ArtistAliasIds(ArtistId, Alias1, Alias2))
            Ids << Alias1 << Alias2;
        if (ArtistAliases)
            Ids << ArtistAliases->GetAliases(ArtistId);
        return Ids;
    }
};

} // namespace

IArtistDirectoryPtr SongsModuleArtists()
{
    static const IArtistDirectoryPtr Directory = std::make_shared<TSongsModuleArtists>();
    return Directory;
}

// Without a Library the model uses the program-wide one. Dialogs may be null too: Confirm then
// counts as Yes, picking a song gives nothing and messages are left out.
TResultModel::TResultModel(std::shared_ptr<IPlaylistDialogs> Dialogs, IPlaylistLibraryPtr Library)
    : FDialogs(std::move(Dialogs)), FLibrary(Library ? std::move(Library) : SongsModuleLibrary()),
      FArtists(SongsModuleArtists())
{}

TResultModel::~TResultModel() = default;

// ---- Rows and lines

TResultSongData *TResultModel::Line(int Index) const
{
    return Index >= 0 && Index < LineCount() ? FLines.at(Index) : nullptr;
}

QList<const TResultSongData *> TResultModel::DisplayedRows() const
{
    return QList<const TResultSongData *>(FLines.cbegin(), FLines.cend());
}

// False only when the library cannot load the song, and then nothing has been appended. A negative
// play length counts as 0.
bool TResultModel::AddResultItem(const TDrawnPosition &Position)
{
    const int PlayLength = std::max(Position.PlayLength, 0);
    auto Row = std::make_unique<TResultSongData>();
    if (Position.SongId == -1) {
        // Blank marks a position that has no library song, Empty one that is still to be filled;
        // AllFilled looks at Empty alone.
        Row->Blank = true;
        Row->Title = Position.Comment;
        Row->SetPlayTime(PlayLength);
        Row->DbTime = Row->PlayTime;
        Row->Category = QString::number(Position.SongCategory);
        Row->Empty = Position.Empty;
    } else {
        if (!FLibrary->LoadSongData(*Row, Position.SongId))
            return false;
        // LoadSongData has put the library's time into PlayTime, so it must be saved as DbTime
        // before the drawn length replaces it. A song of 200000 ms drawn with 180000 ends up with
        // DbTime 200000 and PlayTime 180000, and ConfirmLongerTime later compares with the former.
        Row->DbTime = Row->PlayTime;
        Row->SetPlayTime(PlayLength);
        Row->Song_Id = Position.SongId;
        Row->MixedOverlap = Position.Mixed ? Position.Overlap : 0;
    }
    Row->Duration = Position.Length;
    Row->Hour = Position.Start;
    Row->OwnHour = Position.StartsRange;
    Row->CatId = Position.ItemId;
    Row->CategoryName = ClockItemName(Position.ItemId);
    AppendRow(std::move(Row));
    return true;
}

void TResultModel::AppendRow(std::unique_ptr<TResultSongData> Row)
{
    // The pointer is taken first, since the move below leaves Row null.
    FLines.append(Row.get());
    FRows.push_back(std::move(Row));
    Changed();
}

void TResultModel::ClearRows()
{
    // The plain pointers go first and the rows after them, so nothing refers to a freed row when
    // the hooks run.
    FLines.clear();
    FSelected.clear();
    FFocused = nullptr;
    FRows.clear();
    FFileName.clear();
    Summaries(TSummaryAction::Clear);
    Changed();
}

// Frees the row, so Row must not be used by the caller afterwards. No hook is called here;
// DeleteRow does that through MarkModified once focus and starts are settled.
void TResultModel::RemoveRow(TResultSongData *Row)
{
    FLines.removeAll(Row);
    FSelected.removeAll(Row);
    if (FFocused == Row)
        FFocused = nullptr;
    std::erase_if(FRows, [Row](const std::unique_ptr<TResultSongData> &R) { return R.get() == Row; });
}

// ---- Files

TSaveResult TResultModel::SaveCurrentFile(const QString &FileName, bool Force)
{
    if (!Force && !FModified)
        return {};
    // Asked before the write, because the write itself creates the file and a first save could no
    // longer be told from a later one.
    const bool Existed = QFileInfo::exists(FileName);
    QString Error;
    if (!WriteFileAtomically(FileName, XmlLinesToBytes(CurrentFileLines(DisplayedRows())), &Error)) {
        const QString Text = u"Błąd zapisu pliku %1. (%2)"_s.arg(FileName, Error);
        // FModified is still set on this path, so the next save without Force tries again.
        LogMessage(PlaylistTexts::ResultLogSource(), llError, Text);
        return TSaveResult::Failed(Text);
    }
    FModified = false;
    // The last-play cache learns a pending day's plays once, when its file first appears;
    // later edits keep it in step one play at a time.
    if (!Existed)
        QueueTask(std::make_shared<TAddSongsPlay>(LastSongPlayTask, FileName, FDay, FLibrary));
    return {};
}

// Replaces the rows with those of the file and tells whether it was read. A missing file, an
// absent root and a read error all give false; on an error the exception skips the assignment to
// Read, and rows handed over before it stay in the model.
bool TResultModel::LoadCurrentFile(const QString &FileName)
{
    ClearRows();
    FFileName = FileName;
    bool Read = false;
    if (QFileInfo::exists(FileName)) {
        try {
            Read = ReadDayPlaylist(
                FileName, FDialogs.get(), false,
                // One change for the whole file, told below: a view told of every row would
                // rebuild itself hundreds of times.
                [this](std::unique_ptr<TResultSongData> Row) {
                    FLines.append(Row.get());
                    FRows.push_back(std::move(Row));
                },
                FLibrary.get());
        } catch (const std::exception &E) {
            const auto *ArError = dynamic_cast<const EArError *>(&E);
            const QString Why = ArError ? ArError->Message() : QString::fromUtf8(E.what());
            LogMessage(PlaylistTexts::ResultLogSource(), llError, u"Błąd odczytu pliku %1. (%2)"_s.arg(FileName, Why));
        }
    }
    FModified = false;
    Summaries(TSummaryAction::ClearAndRecompute);
    Changed();
    return Read;
}

void TResultModel::LoadCurrentDay(TDateTime Day)
{
    const QString FileName = ExistingDayFileName(TDayFileKind::Current, Day);
    if (FileName.isEmpty())
        ClearRows();
    else
        LoadCurrentFile(FileName);
}

bool TResultModel::SaveCurrentDay(TDateTime Day)
{
    return SaveCurrentFile(DayFileName(TDayFileKind::Current, Day), false).Ok();
}

// ---- Timing

int TResultModel::NextStart(TResultSongData &Row, const QString &NextCategory) const
{
    // Besides returning the start of whatever follows, this method writes Row.Duration, the time
    // from the row's start to that next start, and for a permitted mix also MixedOverlap. Callers
    // such as RetimeSwapped use it for that effect alone.
    constexpr int NoCategory = TArSongCategories::NoIndex;
    bool FromOk = false;
    bool ToOk = false;
    const int FromId = Row.Category.toInt(&FromOk);
    const int ToId = NextCategory.toInt(&ToOk);
    Row.Duration = Row.PlayTime;
    // Without options, or when a category is not a number, is unknown or may not mix with the
    // other, the song plays out in full: a start of 3600000 and a PlayTime of 200000 give 3800000.
    if (!ArOptions || !FromOk || !ToOk || FromId == NoCategory || ToId == NoCategory)
        return Row.Hour + Row.Duration;
    const TArSongCategories &Cats = ArOptions->Categories();
    const int From = Cats.IndexOfId(FromId);
    const int To = Cats.IndexOfId(ToId);
    if (From == NoCategory || To == NoCategory || !Cats.MixAllowed(From, To))
        return Row.Hour + Row.Duration;
    const int Seconds = Cats.MixSeconds(From, To);
    // 255 seconds stands for "as the song's own mix mark says".
    const int Overlap = Seconds == 255 ? Row.Mix : Seconds * 1000;
    // A negative Mix means there is no overlap to apply: Duration stays at the full PlayTime and
    // the -1 shows as an empty cell. With 5 seconds instead, a song at 3600000 lasting 200000 gets
    // an overlap of 5000 and a Duration of 195000, so the next one starts at 3795000.
    if (Overlap < 0) {
        Row.MixedOverlap = -1;
    } else {
        Row.Duration = Row.PlayTime - Overlap;
        Row.MixedOverlap = Overlap;
    }
    return Row.Hour + Row.Duration;
}

// Moves the starts after Line by Delta and stops at the first row with a fixed start; that row and
// those behind it stay put. With a Delta of -40000 a start of 640000 becomes 600000.
void TResultModel::ShiftFollowing(int Line, int Delta)
{
    for (int I = Line + 1; I < LineCount() && !FLines.at(I)->OwnHour; ++I)
        FLines.at(I)->Hour += Delta;
}

// Sets each start from the row before it by the full PlayTime, so without mix overlaps, until a
// fixed start comes. Row 0 has no row before it, hence the lower bound of 1.
void TResultModel::RechainFrom(int First)
{
    for (int I = std::max(First, 1); I < LineCount() && !FLines.at(I)->OwnHour; ++I)
        FLines.at(I)->Hour = FLines.at(I - 1)->Hour + FLines.at(I - 1)->PlayTime;
}

// ---- Focus and selection

TResultSongData *TResultModel::Focused() const
{
    return FFocused;
}

int TResultModel::FocusedLine() const
{
    return FFocused ? int(FLines.indexOf(FFocused)) : -1;
}

void TResultModel::SetFocusedLine(int Line)
{
    // A number out of range gives a null row and so clears the focus. The parameter hides the
    // method of the same name, which is why this-> is needed.
    FFocused = this->Line(Line);
}

QList<int> TResultModel::SelectedLines() const
{
    QList<int> Result;
    for (const TResultSongData *Row : FSelected)
        Result.append(int(FLines.indexOf(Row)));
    // FSelected keeps the order in which lines were chosen; SwapRows relies on the smaller number
    // coming first.
    std::sort(Result.begin(), Result.end());
    return Result;
}

// Numbers out of range and repeated ones are skipped, so the selection holds neither null nor the
// same row twice.
void TResultModel::SetSelectedLines(const QList<int> &Lines)
{
    FSelected.clear();
    for (int L : Lines)
        if (TResultSongData *Row = Line(L); Row && !FSelected.contains(Row))
            FSelected.append(Row);
}

void TResultModel::FocusLine(int Line)
{
    SetFocusedLine(Line);
    FSelected.clear();
    if (FFocused)
        FSelected.append(FFocused);
}

// ---- Editing

bool TResultModel::Confirm(const QString &Text)
{
    return !FDialogs || FDialogs->AskYesNo(TDialogKind::Confirmation, Text);
}

bool TResultModel::DeleteRow()
{
    const int L = FocusedLine();
    if (L < 0 || !Confirm(u"Czy usunąć utwór z play listy?"_s))
        return false;
    TResultSongData *Row = FLines.at(L);
    const bool HasNext = L + 1 < LineCount();
    int Delta = 0;
    // With a row before it, the next start comes from NextStart, which also renews that row's
    // Duration for its new neighbour. Unmixed example: the row before runs from 0 for 180000, the
    // deleted one from 180000 for 200000, the next starts at 380000, so Delta is 180000 - 380000 =
    // -200000. When the first row goes, the next one takes over its start.
    if (HasNext && L > 0)
        Delta = NextStart(*FLines.at(L - 1), FLines.at(L + 1)->Category) - FLines.at(L + 1)->Hour;
    else if (HasNext)
        Delta = Row->Hour - FLines.at(L + 1)->Hour;
    // Shifting comes before the removal, while L still names the row that goes and L + 1 the first
    // one to move.
    ShiftFollowing(L, Delta);
    RemoveRow(Row);
    // After the removal L names the row that followed. If the last row went, the one above gets
    // the focus, and for an emptied list the -1 clears it.
    FocusLine(L < LineCount() ? L : L - 1);
    MarkModified();
    return true;
}

bool TResultModel::MoveRowUp()
{
    const int L = FocusedLine();
    if (L <= 0)
        return false;
    TResultSongData *Row = FLines.at(L);
    TResultSongData *Prev = FLines.at(L - 1);
    // The moved row starts where the row two lines up ends, or takes the first row's start. If
    // that row runs from 0 for 200000 and the moved one lasts 240000, the new starts are 200000
    // and, for a Prev without a fixed start, 440000.
    Row->Hour = L >= 2 ? FLines.at(L - 2)->Hour + FLines.at(L - 2)->PlayTime : Prev->Hour;
    if (!Prev->OwnHour)
        Prev->Hour = Row->Hour + Row->PlayTime;
    FLines.move(L, L - 1);
    // A Prev with a fixed start keeps it although it now stands one line lower, so the rows behind
    // it must be chained to its end. Otherwise the rows below the pair keep their starts.
    if (Prev->OwnHour)
        RechainFrom(L + 1);
    MarkModified();
    return true;
}

bool TResultModel::MoveRowDown()
{
    const int L = FocusedLine();
    if (L < 0 || L + 1 >= LineCount())
        return false;
    TResultSongData *Row = FLines.at(L);
    TResultSongData *Next = FLines.at(L + 1);
    // Mirrors MoveRowUp: Next takes the place in time that the pair begins at, unless its own
    // start is fixed, and the moved row follows its end. Next->Hour must be settled first, since
    // the line below builds on it.
    if (!Next->OwnHour)
        Next->Hour = L > 0 ? FLines.at(L - 1)->Hour + FLines.at(L - 1)->PlayTime : Row->Hour;
    Row->Hour = Next->Hour + Next->PlayTime;
    FLines.move(L, L + 1);
    if (Next->OwnHour)
        RechainFrom(L + 2);
    MarkModified();
    return true;
}

bool TResultModel::SwapRows()
{
    if (!CanSwap())
        return false;
    const QList<int> Sel = SelectedLines();
    const int A = Sel.at(0);
    const int B = Sel.at(1);
    // Neighbours need no swap of their own: the lower row gets the focus and moves up one line.
    if (B == A + 1) {
        FFocused = FLines.at(B);
        return MoveRowUp();
    }
    // Start and duration are needed per position, not per row, so they are read before the rows
    // change places.
    const int HourA = FLines.at(A)->Hour;
    const int DurationA = FLines.at(A)->Duration;
    const int HourB = FLines.at(B)->Hour;
    const int DurationB = FLines.at(B)->Duration;
    FLines.swapItemsAt(A, B);
    // The later position goes first. If position A then shifts the rows behind it, B and its
    // followers move along with the rest, as long as no fixed start lies between.
    RetimeSwapped(B, HourB, DurationB);
    RetimeSwapped(A, HourA, DurationA);
    MarkModified();
    return true;
}

// Gives the row now at Line its start, and moves the rows behind it by the difference to the
// former occupant's duration. If that one took 200000 and the new row takes 230000, they move by
// +30000; a fixed start right behind leaves them alone.
void TResultModel::RetimeSwapped(int Line, int OldHour, int OldDuration)
{
    TResultSongData *Row = FLines.at(Line);
    Row->Hour = Line > 0 ? NextStart(*FLines.at(Line - 1), Row->Category) : OldHour;
    if (Line + 1 >= LineCount() || FLines.at(Line + 1)->OwnHour || Row->Duration == OldDuration)
        return;
    NextStart(*Row, FLines.at(Line + 1)->Category);
    ShiftFollowing(Line, Row->Duration - OldDuration);
}

QString TResultModel::FillCaption() const
{
    const TResultSongData *Row = Focused();
    return Row && !Row->Empty ? u"Wymień utwór"_s : u"Uzupełnij utwór"_s;
}

bool TResultModel::FillRow()
{
    const int L = FocusedLine();
    if (L < 0)
        return false;
    TResultSongData *Row = FLines.at(L);
    const TBaseClockObject *Item = ClockObjList ? ClockObjList->FindByName(Row->CategoryName) : nullptr;
    if (!Item) {
        if (FDialogs)
            FDialogs->ShowMessage(TDialogKind::Error, u"Nieznana kategoria."_s);
        return false;
    }
    const std::optional<int> SongId = FDialogs ? FDialogs->PickSong(Item, TPickPlace{this, L}) : std::nullopt;
    if (!SongId)
        return false;
    // Loaded into a copy first: a song that vanished meanwhile must not cost the old play.
    TResultSongData Loaded = *Row;
    if (!FLibrary->LoadSongData(Loaded, *SongId))
        return false;
    // Queued before the row is overwritten, because the task needs the old song id and the old
    // start.
    if (!Row->Empty && Row->Song_Id >= 0)
        QueueTask(
            std::make_shared<TRemoveSongPlay>(LastSongPlayTask, Row->Song_Id, PlayMoment(FDay, Row->Hour), FLibrary));
    const int OldDbTime = Row->DbTime;
    *Row = Loaded;
    Row->Empty = false;
    Row->Blank = false;
    // Compared with the former DbTime, which is why that was saved before the copy replaced the
    // row.
    const bool Shorter = Row->PlayTime < OldDbTime;
    Row->DbTime = Row->PlayTime;
    Row->Song_Id = *SongId;
    if (L > 0)
        Row->Hour = NextStart(*FLines.at(L - 1), Row->Category);
    // Queued only now that the start is final, since the play moment is built from it.
    QueueTask(std::make_shared<TAddSongPlay>(LastSongPlayTask, Row->Song_Id, PlayMoment(FDay, Row->Hour), FLibrary));
    // Only a shorter song pulls the rows behind it closer; after a longer or equal one they keep
    // their starts. Without a mix, 200000 in place of 240000 moves them by -40000.
    if (Shorter && L + 1 < LineCount() && !FLines.at(L + 1)->OwnHour) {
        NextStart(*Row, FLines.at(L + 1)->Category);
        ShiftFollowing(L, Row->Duration - OldDbTime);
    }
    MarkModified();
    return true;
}

// Puts the row right after the focused one, or at the end when nothing is focused, and makes it
// the only selected row. It does not mark the model as modified; InsertSong and InsertBlank do
// that afterwards.
void TResultModel::InsertNewRow(std::unique_ptr<TResultSongData> NewRow)
{
    const int Focus = FocusedLine();
    const int Pos = Focus >= 0 ? Focus + 1 : LineCount();
    TResultSongData *Row = NewRow.get();
    FRows.push_back(std::move(NewRow));
    FLines.insert(Pos, Row);
    FocusLine(Pos);
    Row->Hour = Pos > 0 ? NextStart(*FLines.at(Pos - 1), Row->Category) : 0;
    // NextStart minus the row's own start is its Duration, so the rows behind make room for
    // exactly that: an unmixed song of 200000 moves them by 200000. A fixed start right behind is
    // left alone.
    if (Pos + 1 < LineCount() && !FLines.at(Pos + 1)->OwnHour)
        ShiftFollowing(Pos, NextStart(*Row, FLines.at(Pos + 1)->Category) - Row->Hour);
}

bool TResultModel::InsertSong()
{
    const std::optional<int> SongId = FDialogs ? FDialogs->PickSong(nullptr, {}) : std::nullopt;
    if (!SongId)
        return false;
    auto Row = std::make_unique<TResultSongData>();
    if (!FLibrary->LoadSongData(*Row, *SongId))
        return false;
    Row->DbTime = Row->PlayTime;
    InsertNewRow(std::move(Row));
    MarkModified();
    return true;
}

bool TResultModel::InsertBlank(int ItemId)
{
    // The cast of a null pointer gives null, so a missing list, an unknown id and an item of
    // another type all end in the same check.
    const auto *Item = dynamic_cast<const TBlankCategory *>(ClockObjList ? ClockObjList->FindById(ItemId) : nullptr);
    if (!Item)
        return false;
    auto Row = std::make_unique<TResultSongData>();
    Row->Blank = true;
    Row->Title = Item->Info();
    // Row times are in milliseconds, hence the factor: an item time of 30 becomes 30000.
    Row->SetPlayTime(Item->GetPlayTime() * 1000);
    Row->DbTime = Row->PlayTime;
    Row->Category = QString::number(Item->SCat());
    Row->CatId = Item->Id();
    Row->CategoryName = Item->Name();
    InsertNewRow(std::move(Row));
    MarkModified();
    return true;
}

TResultModel::TRowEdit TResultModel::EditValues(int Line) const
{
    const TResultSongData *Row = this->Line(Line);
    if (!Row)
        return {};
    return {Row->Hour, Row->PlayTime, Row->OwnHour, Row->PlayFileText(), Row->Title};
}

QString TResultModel::EditCaption(int Line) const
{
    const TResultSongData *Row = this->Line(Line);
    const bool Service = Row && Row->Blank && Row->Category == QString::number(TArSongCategories::ServiceCategoryId);
    return Service ? u"Serwis"_s : u"Edycja utworu"_s;
}

bool TResultModel::ConfirmLongerTime(const TResultSongData &Row, int NewTime)
{
    // A blank has no library time to exceed, and an equal or shorter time needs no question.
    if (Row.Blank || NewTime <= Row.DbTime)
        return true;
    const QString Text =
        u"Nowy czas dźwięku (%1), jest dłuższy niż czas tego dżwięku zapisany w bazie danych (%2). "
        u"Czy na pewno chcesz zmienić czas tego dżwięku?"_s.arg(MsToHHMMSSmmm(NewTime), MsToHHMMSSmmm(Row.DbTime));
    return Confirm(Text);
}

// Tells by how many ms the rows from Line on run past the next fixed start, 0 when they fit or no
// such start follows. If the last row before a fixed 3600000 starts at 3500000 with a Duration of
// 130000, the result is 30000. Fixed is written whenever a fixed start is found, even if nothing
// overruns.
int TResultModel::FixedStartOverrun(int Line, int *Fixed) const
{
    int Next = Line + 1;
    while (Next < LineCount() && !FLines.at(Next)->OwnHour)
        ++Next;
    // Next is 0 when Line is -1 and row 0 has a fixed start; there is then no row before it to
    // measure.
    if (Next >= LineCount() || Next == 0)
        return 0;
    const TResultSongData *Before = FLines.at(Next - 1);
    if (Fixed)
        *Fixed = Next;
    return std::max(0, Before->Hour + Before->Duration - FLines.at(Next)->Hour);
}

bool TResultModel::ApplyEdit(int Line, const TRowEdit &Edit)
{
    TResultSongData *Row = this->Line(Line);
    if (!Row)
        return false;
    // Measured before anything changes, so that an overrun that was already there does not raise
    // the message again.
    const int OverrunBefore = FixedStartOverrun(Line);
    // A refused longer time only keeps the old play time; the other edited values are still
    // applied below.
    if (Edit.PlayTime != Row->PlayTime && ConfirmLongerTime(*Row, Edit.PlayTime)) {
        const int OldTime = Row->PlayTime;
        Row->SetPlayTime(Edit.PlayTime);
        if (Row->Blank)
            Row->DbTime = Edit.PlayTime;
        // The rows behind move by the change alone: from 200000 to 190000 means -10000 for each,
        // up to the next fixed start.
        ShiftFollowing(Line, Edit.PlayTime - OldTime);
    }
    if (Edit.FileText != Row->PlayFileText())
        Row->SetPlayFileText(Edit.FileText);
    Row->OwnHour = Edit.OwnHour;
    if (Edit.Hour != Row->Hour) {
        const int OldHour = Row->Hour;
        Row->Hour = Edit.Hour;
        ShiftFollowing(Line, Edit.Hour - OldHour);
    }
    if (Row->Blank && !Row->Empty && Edit.Comment != Row->Title)
        Row->Title = Edit.Comment;
    MarkModified();
    // The fitting of a generation never lets a position run into a fixed start; an edit may,
    // but not unseen.
    int Fixed = -1;
    // OverrunBefore is at least 0, so a larger Overrun means a fixed start was found and Fixed is
    // a valid line in the message.
    if (const int Overrun = FixedStartOverrun(Line, &Fixed); Overrun > OverrunBefore && FDialogs)
        FDialogs->ShowMessage(
            TDialogKind::Information,
            u"Po tej zmianie utwory sięgają %1 poza stałą godzinę %2 (%3)."_s.arg(
                MsToHHMMSSmmm(Overrun), MsToHHMMSSmmm(FLines.at(Fixed)->Hour), FLines.at(Fixed)->CategoryName));
    return true;
}

// ---- Checks and acceptance

bool TResultModel::AllFilled(bool Select)
{
    // An empty playlist does not count as filled, so CheckFilled shows its message for it as well.
    if (FRows.empty())
        return false;
    const auto It = std::find_if(FLines.cbegin(), FLines.cend(), [](const TResultSongData *R) { return R->Empty; });
    if (It == FLines.cend())
        return true;
    if (Select)
        FocusLine(int(It - FLines.cbegin()));
    return false;
}

bool TResultModel::CheckFilled()
{
    if (AllFilled(true))
        return true;
    if (FDialogs)
        FDialogs->ShowMessage(TDialogKind::Information, u"Play lista zawiera nie wypełnione pozycje."_s);
    return false;
}

bool TResultModel::IsComplete() const
{
    if (FLines.isEmpty() || FLines.first()->Hour != 0)
        return false;
    const TResultSongData *Last = FLines.last();
    // The day is covered when the last row ends at 24:00 or later: an end at 86399999 ms gives
    // 86399 seconds and fails, 86400000 gives 86400 and passes. Gaps between the rows are not
    // looked at. The 64-bit sum keeps a late start plus a long time from overflowing.
    return (qint64(Last->Hour) + Last->PlayTime) / 1000 > 86399;
}

namespace {

// A missing, an unreadable and an empty file all give an empty array, so callers cannot tell them
// apart.
QByteArray FileBytes(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

} // namespace

bool TResultModel::AcceptPlaylist(TDateTime Day, bool Overwrite)
{
    TWaitCursor Wait;
    FAcceptError.clear();
    if (!Overwrite && !ExistingDayFileName(TDayFileKind::History, Day).isEmpty()) {
        FAcceptError = PlaylistTexts::HistoryExists(Day);
        if (FDialogs)
            FDialogs->ShowMessage(TDialogKind::Information, FAcceptError);
        return false;
    }
    QJsonArray Songs;
    QJsonArray Artists;
    for (const TResultSongData *Row : FLines) {
        // The integer division cuts the start to a whole minute: 3725000 ms gives minute 62. A
        // repeated acceptance thus sends the same id and minute, by which the server recognises
        // plays it already holds.
        const TDateTime Moment = Day + double(Row->Hour / MsPerMinute) / MinutesPerDay;
        if (Row->Song_Id != -1)
            Songs.append(PlayEntry(Row->Song_Id, Moment));
        if (Row->Art_Id != -1)
            Artists.append(PlayEntry(Row->Art_Id, Moment));
    }
    // The playlist being accepted is put down first, as the day's current file and as the
    // record of an acceptance under way: a run stopped after the server took the plays then
    // repeats this very acceptance instead of generating the day anew.
    const QByteArray Playlist = XmlLinesToBytes(CurrentFileLines(DisplayedRows()));
    // The server may hold the plays of another playlist whose acceptance was stopped: this
    // one must not add its own beside them. That acceptance is finished first (CompleteAcceptedDay).
    if (const QByteArray Pending = FileBytes(AcceptingFileName(Day)); !Pending.isEmpty() && Pending != Playlist)
        FAcceptError = UnfinishedAcceptanceText(Day);
    QString WriteError;
    // From here on FAcceptError carries the state: each step runs only while it is empty, so the
    // first failure stops the rest and its text is the one reported.
    for (const QString &File : {DayFileName(TDayFileKind::Current, Day), AcceptingFileName(Day)})
        if (FAcceptError.isEmpty() && !WriteFileAtomically(File, Playlist, &WriteError))
            FAcceptError = u"Błąd podczas zapisywania pliku \"%1\". (%2)"_s.arg(File, WriteError);
    // The history file marks the day as accepted, so it is written only once the server holds
    // the plays. Stopped in between, the day is still pending, and accepting it again records
    // only the plays the server does not hold yet.
    if (FAcceptError.isEmpty())
        FAcceptError = FLibrary->AddDayPlays(Songs, Artists);
    // Overwrite was dealt with at the top, so true is passed here.
    if (FAcceptError.isEmpty() && !SaveHistoryFile(DisplayedRows(), true, Day, FDialogs.get(), &WriteError))
        FAcceptError = u"Błąd podczas zapisywania pliku \"%1\". (%2) %3"_s.arg(DayFileName(TDayFileKind::History, Day),
                                                                               WriteError, StoppedAcceptanceAdvice());
    if (FAcceptError.isEmpty())
        return true;
    if (FDialogs)
        FDialogs->ShowMessage(TDialogKind::Error, FAcceptError);
    return false;
}

bool TResultModel::AcceptDay(TDateTime Day)
{
    if (!AcceptPlaylist(Day))
        return false;
    // The marker goes only after the working files. Stopped in between, the history file and the
    // marker are both there, and RemoveFinishedAcceptanceMarkers can clear up later. A failed
    // acceptance returns above and keeps everything.
    DeleteWorkDayFiles(Day);
    QFile::remove(AcceptingFileName(Day));
    RemoveFinishedAcceptanceMarkers();
    return true;
}

void RemoveFinishedAcceptanceMarkers()
{
    const QDir Folder(AppFilePath(DayFolderName(TDayFileKind::Current)));
    const QString Suffix = u".akceptacja"_s;
    for (const QString &Name : Folder.entryList({u"*"_s + Suffix}, QDir::Files)) {
        const TDateTime Day = FileNameToDate(Name);
        // The name must be exactly the one the day would give, and the history must exist. With a
        // history file CompleteAcceptedDay just clears up and never calls AcceptDay, so the two do
        // not call each other without end.
        if (Day > 0 && QFileInfo(AcceptingFileName(Day)).fileName() == Name &&
            !ExistingDayFileName(TDayFileKind::History, Day).isEmpty())
            CompleteAcceptedDay(Day);
    }
}

QString StoppedAcceptanceAdvice()
{
    return u"Serwer mógł już zapisać emisje tej play listy, więc dzień pozostaje w trakcie zatwierdzania: "
           u"usuń przyczynę błędu i zatwierdź dzień ponownie (zostanie zatwierdzona ta sama play lista)."_s;
}

QString UnfinishedAcceptanceText(TDateTime Day)
{
    return u"Zatwierdzanie dnia %1 nie zostało dokończone, a serwer mógł już zapisać emisje tamtej play listy. "
           u"Najpierw trzeba je dokończyć: otwórz dzień lub zatwierdź go ponownie."_s.arg(DefaultDateTimeText(Day));
}

void TResultModel::CollectSongStarts(TDoubleIntegerList &List) const
{
    for (const TResultSongData *Row : FLines)
        if (!Row->Blank && Row->Song_Id >= 0)
            List.AddPair(Row->Song_Id, Row->Hour);
}

void TResultModel::MarkModified()
{
    FModified = true;
    // Summaries are brought up to date before the change hook runs, so a view refreshed by that
    // hook can already show them.
    Summaries(TSummaryAction::Recompute);
    Changed();
}

// ---- Statistics

bool TResultModel::CanShowStatistics() const
{
    // Exactly one row must be selected, and it must be filled.
    return FSelected.size() == 1 && !FSelected.first()->Empty;
}

TStatLists TResultModel::StatisticsLists() const
{
    TStatLists Lists;
    for (int L : SelectedLines()) {
        const TResultSongData *Row = FLines.at(L);
        // A blank position has neither song nor artist to follow.
        if (Row->Song_Id >= 0)
            Lists.Songs.append({Row->ArtName + u" - "_s + Row->Title, Row->Song_Id});
        if (Row->Art_Id < 0)
            continue;
        if (FArtists)
            Lists.Artists.append(ArtistEntries(Row->Art_Id, Row->ArtName, *FArtists));
        else
            Lists.Artists.append({Row->ArtName, Row->Art_Id});
    }
    return Lists;
}

// The artist comes first under the name given, then the aliases, marked by the flag true. Negative
// ids and ids without a name are left out.
QList<TStatEntry> ArtistEntries(int ArtistId, const QString &Name, IArtistDirectory &Artists)
{
    QList<TStatEntry> Entries{{Name, ArtistId}};
    for (int AliasId : Artists.AliasIds(ArtistId))
        if (const QString Alias = AliasId >= 0 ? Artists.ArtistName(AliasId) : QString(); !Alias.isEmpty())
            Entries.append({Alias, AliasId, true});
    return Entries;
}

// ---- Undo

TResultModel::TSnapshot TResultModel::Snapshot() const
{
    TSnapshot Result;
    Result.Lines.reserve(size_t(LineCount()));
    for (const TResultSongData *Row : FLines)
        Result.Lines.push_back(*Row);
    // Focus and selection are stored as line numbers, because Restore creates new row objects and
    // pointers to the old ones would be useless.
    Result.Focused = FocusedLine();
    Result.Selected = SelectedLines();
    return Result;
}

void TResultModel::Restore(const TSnapshot &Snapshot)
{
    FLines.clear();
    FSelected.clear();
    FFocused = nullptr;
    FRows.clear();
    for (const TResultSongData &Line : Snapshot.Lines) {
        FRows.push_back(std::make_unique<TResultSongData>(Line));
        FLines.append(FRows.back().get());
    }
    SetFocusedLine(Snapshot.Focused);
    SetSelectedLines(Snapshot.Selected);
    // A restored state counts as an unsaved change, even if it equals the one last written.
    MarkModified();
}

// ---- Display

std::optional<TResultModel::TColumn> TResultModel::ColumnAt(int Number)
{
    // Lets callers turn a plain number into a column; anything outside 0 to ColumnCount - 1 gives
    // nothing instead of an invalid enum value.
    if (Number < 0 || Number >= ColumnCount)
        return std::nullopt;
    return TColumn(Number);
}

QString TResultModel::ColumnTitle(TColumn Column)
{
    // The order must follow TColumn, since the column's value is the index; the same holds for the
    // widths below.
    static const std::array<QString, ColumnCount> Titles = {
        u"Godzina"_s, u"Kategoria muzyczna"_s, u"Wykonawca"_s, u"Tytuł"_s, u"Czas"_s, u"Mix"_s, u"Kategoria zegara"_s};
    return Titles.at(size_t(Column));
}

int TResultModel::ColumnWidth(TColumn Column)
{
    static constexpr std::array<int, ColumnCount> Widths = {90, 90, 150, 200, 90, 80, 150};
    return Widths.at(size_t(Column));
}

QString TResultModel::CellText(int Line, TColumn Column) const
{
    const TResultSongData *Row = this->Line(Line);
    if (!Row)
        return {};
    switch (Column) {
    case TColumn::Hour: return MsToHHMMSSmmm(Row->Hour);
    case TColumn::Category: return ArOptions ? ArOptions->Categories().NameOf(CategoryIdOf(*Row)) : QString();
    case TColumn::Artist: return Row->ArtName;
    case TColumn::Title: return Row->Title;
    // Shows DbTime, not PlayTime, so a song whose play time was edited still appears with its
    // library time.
    case TColumn::Time: return MsToHHMMSSmmm(Row->DbTime);
    case TColumn::Mix: return Row->MixedOverlap == -1 ? QString() : MsToHHMMSSmmm(Row->MixedOverlap);
    case TColumn::ClockCategory: return Row->CategoryName;
    }
    return {};
}

// ---- Plumbing

void TResultModel::Changed()
{
    if (FChangeHook)
        FChangeHook();
}

void TResultModel::Summaries(TSummaryAction Action)
{
    if (FSummaryHook)
        FSummaryHook(Action);
}

void TResultModel::QueueTask(const ITaskDataPtr &Task)
{
    // Without a sink the task is dropped, so a model used with no statistics behind it, as in
    // CompleteAcceptedDay, still works.
    if (FTaskSink)
        FTaskSink(Task);
}

// ---- Time edits

bool TimeEditAccepts(const QString &Text, int Position, QChar Digit, bool HourField)
{
    // The text has twelve places with separators at 2, 5 and 8, as in 23:59:59.999, and no digit
    // may be typed over a separator.
    if (Digit < u'0' || Digit > u'9' || Position < 0 || Position > 11 || Position == 2 || Position == 5 ||
        Position == 8)
        return false;
    // These are the tens of minutes and of seconds, so 6 to 9 are refused.
    if (Position == 3 || Position == 6)
        return Digit <= u'5';
    if (!HourField)
        return true;
    if (Position == 0)
        return Digit <= u'2';
    // After a leading 2 the hour can only go up to 23: in "2" the digit 4 at position 1 is
    // refused, after a 1 it is accepted.
    if (Position == 1 && Text.size() > 0 && Text.at(0) == u'2')
        return Digit <= u'3';
    return true;
}

QString AcceptingFileName(TDateTime Day)
{
    // The marker lies beside the current file under its name plus a suffix;
    // RemoveFinishedAcceptanceMarkers searches for the same suffix, so the two must stay alike.
    return DayFileName(TDayFileKind::Current, Day) + u".akceptacja"_s;
}

// Finishes an acceptance that was stopped, and returns true when the day is accepted at the end.
// False with Error untouched means there was nothing to finish; other failures put their reason
// there.
bool CompleteAcceptedDay(TDateTime Day, QString *Error, IPlaylistLibraryPtr Library)
{
    const QString Accepting = AcceptingFileName(Day);
    if (!ExistingDayFileName(TDayFileKind::History, Day).isEmpty()) {
        // The history exists, so the day is done and only leftovers are cleared; the marker goes
        // last, as in AcceptDay.
        if (!ExistingDayFileName(TDayFileKind::Current, Day).isEmpty() ||
            !ExistingDayFileName(TDayFileKind::Plan, Day).isEmpty())
            DeleteWorkDayFiles(Day);
        QFile::remove(Accepting);
        return true;
    }
    if (!QFileInfo::exists(Accepting))
        return false;
    const QByteArray Playlist = FileBytes(Accepting);
    // The marker is written whole or not at all, and never for an empty playlist: an empty one
    // is no record of plays.
    if (Playlist.isEmpty()) {
        QFile::remove(Accepting);
        return false;
    }
    // The server may hold the plays of the playlist that was being accepted, whatever became of
    // the current file since (an older version of the program let a generation write over it):
    // that playlist is what gets accepted, so that no play stands without its history row. A
    // different current file is kept beside it.
    const QString Current = DayFileName(TDayFileKind::Current, Day);
    QString Why;
    if (const QByteArray Now = FileBytes(Current); Now != Playlist) {
        // The copy has to succeed before the current file is replaced, otherwise the function ends
        // here. An empty Now leaves nothing to copy.
        if (!Now.isEmpty() && !WriteFileAtomically(Current + u".bak"_s, Now, &Why)) {
            if (Error)
                *Error = u"Błąd podczas zapisywania pliku \"%1\". (%2)"_s.arg(Current + u".bak"_s, Why);
            return false;
        }
        if (!WriteFileAtomically(Current, Playlist, &Why)) {
            if (Error)
                *Error =
                    u"Błąd podczas zapisywania pliku \"%1\". (%2) %3"_s.arg(Current, Why, StoppedAcceptanceAdvice());
            return false;
        }
    }
    // The model gets no dialogs, so it asks and shows nothing, and its errors reach the caller
    // through Error. A null Library falls back to the program-wide one.
    TResultModel Model(nullptr, std::move(Library));
    Model.SetDay(Day);
    if (!Model.LoadCurrentFile(Current)) {
        if (Error)
            *Error = u"Nie można odczytać pliku \"%1\"."_s.arg(Current);
        return false;
    }
    // The acceptance compares the playlist as it writes it with the marker: the marker is put
    // down again in that form (replaced whole, so it never goes missing meanwhile).
    if (const QByteArray Written = XmlLinesToBytes(CurrentFileLines(Model.DisplayedRows()));
        Written != Playlist && !WriteFileAtomically(Accepting, Written, &Why)) {
        if (Error)
            *Error = u"Błąd podczas zapisywania pliku \"%1\". (%2)"_s.arg(Accepting, Why);
        return false;
    }
    // Marker and rows now give the same bytes, so AcceptPlaylist sees its own acceptance being
    // repeated and does not refuse it.
    if (Model.AcceptDay(Day))
        return true;
    if (Error)
        *Error =
            Model.AcceptError().isEmpty() ? u"Nie można odczytać pliku \"%1\"."_s.arg(Current) : Model.AcceptError();
    return false;
}
