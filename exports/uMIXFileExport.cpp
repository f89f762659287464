/*
 * Turns playlist positions into the text blocks of a mix file, one block per position, and writes
 * the file only once every block has been built. A collector feeds AddItem, MixTiming derives the
 * times of a position from it and the one after it, and WriteItem chooses between the song and the
 * blank form. TPlayListToMIXFile does this for stored days, TPlaylistMixExport for rows it is
 * handed, either into one file or into one per time profile range. Both carry FAskShortening from
 * one writer to the next, and the fade answer itself outlives the writers in StoreMixCSong.
 */
#include "exports/uMIXFileExport.h"

#include "clocks/uCategory.h"
#include "clocks/uClockObjList.h"
#include "core/uAppConfig.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uTimeUnits.h"
#include "exports/uTextExport.h"
#include "playlists/uDayPlaylistFiles.h"
#include "rules/uArOptions.h"
#include "rules/uTimeProfilesManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

// In milliseconds, like the other times here: a fade of 3 seconds.
constexpr int FadeLength = 3000;
const QString BlockStart = u"; -----------------------------------"_s;
const QString BlockEnd = u"KONIEC OPISU"_s;
const QString AdvertisementTitle = u"Reklama o"_s;

// Without the category table (a command-line run that loaded no rules) the answer still has
// to hold from one position to the next.
bool FallbackMixCSong = false;

// The stored flag is the negative of the fade decision: true means the shortened song is not
// faded.
bool StoredMixCSong()
{
    return ArOptions ? ArOptions->GetMixCSong() : FallbackMixCSong;
}

void StoreMixCSong(bool Value)
{
    if (ArOptions)
        ArOptions->SetMixCSong(Value);
    else
        FallbackMixCSong = Value;
}

QString ShortCategoryName(int Id)
{
    return ArOptions ? ArOptions->Categories().ShortNameOf(Id) : QString();
}

QString SongLabel(const TResultSongData &Entry)
{
    return u"%1 - %2"_s.arg(Entry.ArtName, Entry.Title);
}

// Only the part after the last dot goes: a.b.mp3 gives a.b.
QString WithoutExtension(const QString &Name)
{
    const qsizetype Dot = Name.lastIndexOf(u'.');
    return Dot < 0 ? Name : Name.left(Dot);
}

const TBaseClockObject *ClockItemOf(const TResultSongData &Entry)
{
    return ClockObjList ? ClockObjList->FindByName(Entry.CategoryName) : nullptr;
}

// One item of comma text starting at a quote: a doubled quote stands for one, the item ends
// at the closing quote (or the end of the text).
QString ExtractQuoted(const QString &Text, qsizetype &Pos)
{
    QString Item;
    // Pos enters at the opening quote and leaves just past the closing one, so the caller can go
    // on from there. The text "a""b" yields a"b.
    ++Pos;
    while (Pos < Text.size()) {
        const QChar C = Text.at(Pos++);
        if (C != u'"') {
            Item += C;
            continue;
        }
        // Pos is already past the quote just read, so a quote found here is the second of a
        // doubled pair.
        if (Pos < Text.size() && Text.at(Pos) == u'"') {
            Item += u'"';
            ++Pos;
            continue;
        }
        break;
    }
    return Item;
}

// Characters 1 to 32 count as blank. A null character and a no-break space do not and stay part of
// an item.
bool IsBlankChar(QChar C)
{
    return C.unicode() >= 1 && C.unicode() <= u' ';
}

// Blanks separate items just as commas do: "Ala ma" kota,x gives the three items Ala ma, kota and
// x. Two commas in a row enclose an empty item. The loop still advances then, since an empty
// unquoted item ends at a comma, which is consumed below.
QStringList SplitCommaText(const QString &Text)
{
    QStringList Items;
    qsizetype Pos = 0;
    const auto SkipBlanks = [&] {
        while (Pos < Text.size() && IsBlankChar(Text.at(Pos)))
            ++Pos;
    };
    SkipBlanks();
    while (Pos < Text.size()) {
        if (Text.at(Pos) == u'"') {
            Items.append(ExtractQuoted(Text, Pos));
        } else {
            const qsizetype From = Pos;
            while (Pos < Text.size() && !IsBlankChar(Text.at(Pos)) && Text.at(Pos) != u',')
                ++Pos;
            Items.append(Text.mid(From, Pos - From));
        }
        SkipBlanks();
        if (Pos < Text.size() && Text.at(Pos) == u',') {
            // A comma as the very last character stands for one more, empty item, which the loop
            // would not reach.
            if (Pos + 1 == Text.size())
                Items.append(QString());
            ++Pos;
            SkipBlanks();
        }
    }
    return Items;
}

} // namespace

// All values are in milliseconds. With Hour 3600000, NBegin 2000, MixedOverlap 5000 and the next
// position at 3780000, Shift is 2000, Emission 3598000, Gap and Slot 180000 and Planned 185000.
TMixTiming MixTiming(const TResultSongData &Entry, const TResultSongData *Next)
{
    TMixTiming R;
    // The start is moved back only when the result stays above zero, so a position in the first
    // moments of the day keeps its own hour.
    R.Shift = (Entry.NBegin > 0 && Entry.NBegin < Entry.Hour) ? Entry.NBegin : 0;
    R.Emission = Entry.Hour - R.Shift;
    // A next position with an earlier hour, as after midnight, gives no gap. It is then treated
    // like the last position, whose slot is its own play time.
    if (Next && Next->Hour - Entry.Hour >= 0) {
        R.HasGap = true;
        R.Gap = Next->Hour - Entry.Hour;
    }
    R.Slot = R.HasGap ? R.Gap : Entry.PlayTime;
    R.Planned = (R.HasGap && Entry.MixedOverlap > 0) ? R.Gap + Entry.MixedOverlap : R.Slot;
    return R;
}

// Whole seconds are written without a fraction, otherwise three digits follow: 3000 gives 3 and
// 1005 gives 1.005.
QString MixSecondsText(int Ms)
{
    const QString Seconds = QString::number(Ms / 1000);
    const int Rest = Ms % 1000;
    if (Rest == 0)
        return Seconds;
    return Seconds + u'.' + QString::number(qAbs(Rest)).rightJustified(3, u'0');
}

// Only a title starting with a quote is read as comma text. Each item is followed by a space, the
// last one too, so "Ala","kota" becomes Ala kota with a space at the end.
QString DecodeMixTitle(const QString &Title)
{
    if (!Title.startsWith(u'"'))
        return Title;
    QString Result;
    for (const QString &Item : SplitCommaText(Title))
        Result += Item + u' ';
    return Result;
}

// ---- TMIXFileExport ---------------------------------------------------------------------

TMIXFileExport::TMIXFileExport(IMixExportQuestionsPtr Questions, bool WarnOverrun, bool AskShortening,
                               TCollector Collector)
    : FQuestions(std::move(Questions)), FWarnOverrun(WarnOverrun), FAskShortening(AskShortening),
      FShortForm(MixShortTimeFormat), FCollector(std::move(Collector))
{}

// The form is fixed when the writer is constructed, so one file never mixes the two. EMI lines do
// not come through here and use the long form throughout.
QString TMIXFileExport::T(int Ms) const
{
    return FShortForm ? MsToMMSSmmm(Ms) : MsToHHMMSSmmm(Ms);
}

// Items hold pointers to the entries, which must therefore stay alive until SaveToFile returns. A
// filter is given the emission time, with the shift already taken off, not the plain hour.
void TMIXFileExport::AddItem(TExportItem Item, const TFilter &Filter)
{
    if (!Item.Entry)
        return;
    if (Filter && !Filter(*Item.Entry, MixTiming(*Item.Entry, Item.Next).Emission))
        return;
    FItems.push_back(std::move(Item));
}

bool TMIXFileExport::SaveToFile(const QString &FileName, bool SelectedOnly)
{
    FItems.clear();
    FLines = {u"Wersja 2.0"_s, QString(), u";Pozycje:"_s, QString()};
    // Remembers the empty last header line, which receives the position count after all blocks are
    // built.
    const qsizetype CountLine = FLines.size() - 1;
    if (FCollector)
        FCollector(*this, SelectedOnly);
    for (const TExportItem &Item : FItems)
        if (!WriteItem(Item)) {
            // Leaving here means nothing has been written, so a file already present under that
            // name stays as it was.
            FItems.clear();
            return false;
        }
    FLines[CountLine] = u"POZYCJI=%1"_s.arg(FItems.size());
    FItems.clear();
    QString Error;
    if (WriteFileAtomically(FileName, ExportLinesToBytes(FLines), &Error))
        return true;
    if (FQuestions)
        FQuestions->ShowError(u"Błąd podczas zapisywania pliku \"%1\". (%2)"_s.arg(FileName, Error));
    return false;
}

bool TMIXFileExport::WriteItem(const TExportItem &Item)
{
    const TResultSongData &Entry = *Item.Entry;
    bool Ok = false;
    const int CategoryId = Entry.Category.toInt(&Ok);
    if (!Ok) {
        // A category that is no number means a damaged playlist; writing a guessed type would
        // make the playout system treat the position wrongly.
        if (FQuestions)
            FQuestions->ShowError(u"'%1' nie jest poprawną liczbą całkowitą."_s.arg(Entry.Category));
        return false;
    }
    const TMixTiming Timing = MixTiming(Entry, Item.Next);
    const QString TypeText = u"Typ="_s + ShortCategoryName(CategoryId);
    // Only songs can end the export, through the user's answers; a blank position has no question
    // to ask.
    if (!Entry.Blank)
        return WriteSong(Item, Timing, TypeText);
    WriteBlank(Entry, Timing, TypeText);
    return true;
}

bool TMIXFileExport::WriteSong(const TExportItem &Item, const TMixTiming &Timing, const QString &TypeText)
{
    const TResultSongData &E = *Item.Entry;
    const int RealTime = E.DbTime;
    FLines << BlockStart << u"EMI="_s + MsToHHMMSSmmm(Timing.Emission) << TypeText
           << u"Trw="_s + T(RealTime + Timing.Shift);

    // The test uses the slot, but the user is told the difference to the planned time, overlap
    // included. With a slot of 180000, an overlap of 5000 and a database time of 178000 the text
    // says 7 seconds.
    if (RealTime < Timing.Slot && !ConfirmOverrun(Item, Timing.Planned - RealTime))
        return false;
    bool Faded = false;
    bool Stop = false;
    // Only positions of category 1 are offered a fade, and only when the plan cuts them: 200000 in
    // the database against 185000 planned is a cut of 15 seconds.
    if (E.Category == u"1"_s && Timing.Planned < RealTime)
        Faded = AskFade(Item, RealTime - Timing.Planned, Stop);
    WriteCueLines(E, Timing.Planned, Faded);

    // Without a file name the folder is dropped as well, so the address is either complete or
    // empty.
    const QString Address = E.FileName.isEmpty() ? QString() : E.Path + E.FileName;
    FLines << u"Int="_s + T(E.Intro) << u"NwP="_s + T(E.NBegin) << u"FIn="_s + T(E.FadeIn) << u"Tyt="_s + E.Title
           << u"Wyk="_s + E.ArtName << u"Kom="_s + E.Composer << u"Atr="_s + E.Author << u"Pro="_s + E.Producer
           << u"Wyd="_s + E.Company << u"Pta="_s + E.AlbumTitle << u"Rok="_s + QString::number(E.PublYear)
           << u"Adr="_s + Address << u"Ide="_s + WithoutExtension(E.FileName) << BlockEnd;
    // On an abort the block is completed first, but the false returned here makes SaveToFile give
    // up the whole file.
    return !Stop;
}

bool TMIXFileExport::ConfirmOverrun(const TExportItem &Item, int Difference)
{
    if (!FWarnOverrun)
        return true;
    // Brings the position into view before the question, so that the user sees what is being asked
    // about.
    if (Item.Reveal)
        Item.Reveal();
    const QString Text =
        u"Czas pozycji \"%1\" jest dłuższy o %2 sekund od rzeczywistego czasu tej pozycji zapisanego w bazie "
        u"danych. Może to zaowocować ciszą podczas odtwarzania playlisty.\rCzy mimo to kontynuować?"_s.arg(
            SongLabel(*Item.Entry), MixSecondsText(Difference));
    // Without anyone to answer, an overrun is let through as the station would rather have
    // the file than nothing.
    return !FQuestions || FQuestions->ConfirmOverrun(Text);
}

// Returns whether to fade. When no question is put, the last stored answer decides, which is how
// one answer covers the remaining positions after the user asks not to be shown the question
// again.
bool TMIXFileExport::AskFade(const TExportItem &Item, int Difference, bool &Stop)
{
    if (FAskShortening && FQuestions) {
        if (Item.Reveal)
            Item.Reveal();
        const QString Text = u"Pozycja \"%1\" została skrócona o %2 sekund. Czy wyciszyć tę pozycję?"_s.arg(
            SongLabel(*Item.Entry), MixSecondsText(Difference));
        bool DontShowAgain = false;
        const auto Answer = FQuestions->AskShortening(Text, DontShowAgain);
        // Any answer but Fade is stored as no fade, Abort included.
        StoreMixCSong(Answer != IMixExportQuestions::TShortenAnswer::Fade);
        Stop = Answer == IMixExportQuestions::TShortenAnswer::Abort;
        FAskShortening = !DontShowAgain;
    }
    return !StoredMixCSong();
}

// Without a fade the entry's own cue points are written unchanged. With one they are computed from
// the planned time, because the stored points may lie beyond the cut.
void TMIXFileExport::WriteCueLines(const TResultSongData &E, int Planned, bool Faded)
{
    if (!Faded) {
        FLines << u"NwK="_s + T(E.NEnd) << u"FOu="_s + T(E.FadeOut) << u"Out="_s + T(E.Outro)
               << u"Mix="_s + T(E.MixedOverlap);
        return;
    }
    const int Overlap = E.MixedOverlap;
    const int End = Planned - Overlap;
    // With an overlap the fade begins at End and runs on into the next position: Planned 185000
    // and Overlap 5000 give FOu 180000 and NwK 183000. With no overlap but a nonzero Mix it
    // finishes at End instead: Planned 180000 gives FOu 177000 and NwK 180000.
    if (Overlap != 0 || E.Mix == 0)
        FLines << u"NwK="_s + T(End + FadeLength) << u"FOu="_s + T(End) << u"Mix="_s + T(FadeLength);
    else
        FLines << u"NwK="_s + T(End) << u"FOu="_s + T(End - FadeLength) << u"Mix="_s + T(Overlap);
    // The outro point may not lie past the end of the shortened song, so the earlier of the two is
    // taken.
    FLines << u"Out="_s + T(End < E.Outro ? End : E.Outro);
}

// The clock item decides between three forms: advertisement, service and plain. Without a clock
// item the position is plain. The length comes from PlayTime here, where a song uses its database
// time.
void TMIXFileExport::WriteBlank(const TResultSongData &E, const TMixTiming &Timing, const QString &TypeText)
{
    const TBaseClockObject *ClockItem = ClockItemOf(E);
    const bool Advertisement = ClockItem && ClockItem->Id() == AdvertisementId;
    const bool Service = ClockItem && ClockItem->SCat() == TArSongCategories::ServiceCategoryId;

    FLines << BlockStart << u"EMI="_s + MsToHHMMSSmmm(Timing.Emission) << TypeText
           << u"Trw="_s + T(E.PlayTime + Timing.Shift);
    if (!Advertisement && !Service)
        FLines << u"Mix=00:00:000"_s;
    // A service position gets no cue points, while advertisements and plain blanks end and fade
    // out at their play time.
    if (!Service)
        FLines << u"NwK="_s + T(E.PlayTime) << u"FOu="_s + T(E.PlayTime);

    QString Title;
    // A service title is a template filled with the emission time. An advertisement with an empty
    // or default title is named after its hour, before any shift, and one with a title of its own
    // is decoded like a plain blank.
    if (Service)
        Title = FormatTimeTemplate(E.Title, Timing.Emission);
    else if (Advertisement && (E.Title.isEmpty() || E.Title == AdvertisementTitle))
        Title = AdvertisementTitle + u' ' + MsToHHMM(E.Hour);
    else
        Title = DecodeMixTitle(E.Title);
    FLines << u"Tyt="_s + Title << u"Ide=--------"_s << BlockEnd;
}

// ---- Texts and names --------------------------------------------------------------------

namespace MixTexts {
QString InvalidDayRange()
{
    return u"Nieprawidłowy zakres dat."_s;
}
QString SavedFiles(int Count)
{
    return u"Zapisane pliki: %1."_s.arg(Count);
}
QString NoTimeProfiles()
{
    return u"Brak zdefiniowanych profili czasowych!"_s;
}
} // namespace MixTexts

// An empty setting stays empty, which EnsureMixFolder takes as failure. A relative folder is
// resolved by AppFilePath, not against the current directory.
QString MixFolder()
{
    const QString Folder = QDir::fromNativeSeparators(PlaylistsFolder);
    if (Folder.isEmpty() || QDir::isAbsolutePath(Folder))
        return Folder;
    return AppFilePath(Folder);
}

QString MixDayBaseName(TDateTime Day)
{
    QString Folder = MixFolder();
    // With no folder set the slash must be left out, or the name would point to the root
    // directory.
    if (!Folder.isEmpty() && !Folder.endsWith(u'/'))
        Folder += u'/';
    return Folder + DateToFileName(QString(), Day);
}

QString MixDayFileName(TDateTime Day)
{
    return MixDayBaseName(Day) + u".mix"_s;
}

bool EnsureMixFolder()
{
    const QString Folder = MixFolder();
    if (Folder.isEmpty())
        return false;
    // The result of mkpath is not needed: the check below accepts a folder that was already there
    // and refuses a plain file of the same name.
    QDir().mkpath(Folder);
    return QFileInfo(Folder).isDir();
}

// ---- TPlayListToMIXFile -----------------------------------------------------------------

TPlayListToMIXFile::TPlayListToMIXFile(IMixExportQuestionsPtr Questions, IPlaylistLibrary *Library)
    : FQuestions(std::move(Questions)), FLibrary(Library)
{}

// Both ends are included. The first day that fails ends the run, so the result counts the days
// written before it; First after Last gives 0. The question about shortening is switched on again
// for each call, so a request not to show it lasts for one range of days.
int TPlayListToMIXFile::ExportDays(TDateTime First, TDateTime Last)
{
    FAskShortening = true;
    int Written = 0;
    for (QDate Day = DecodeDate(First); Day <= DecodeDate(Last); Day = Day.addDays(1)) {
        if (!ExportDay(EncodeDate(Day)))
            break;
        ++Written;
    }
    return Written;
}

bool TPlayListToMIXFile::ExportDay(TDateTime Day)
{
    // Rows owns the entries, while the writer below holds only pointers to them, so it has to
    // outlive the writer.
    std::vector<std::unique_ptr<TResultSongData>> Rows;
    const auto Keep = [&Rows](std::unique_ptr<TResultSongData> Row) { Rows.push_back(std::move(Row)); };
    try {
        if (!ReadCurrentDay(nullptr, false, Keep, Day, FLibrary))
            return false;
    } catch (const EArError &Error) {
        if (FQuestions)
            FQuestions->ShowError(Error.Message());
        return false;
    }
    const QString FileName = MixDayFileName(Day);
    // The playout system's folder is the station's to set up; a missing one is reported, not
    // created somewhere the playout system would never look.
    const QString Folder = QFileInfo(FileName).absolutePath();
    if (!QFileInfo(Folder).isDir()) {
        if (FQuestions)
            FQuestions->ShowError(u"Błąd podczas zapisywania pliku \"%1\". (%2)"_s.arg(
                FileName, u"Nie można odnaleźć katalogu: %1"_s.arg(Folder)));
        return false;
    }
    TMIXFileExport Writer(FQuestions, true, FAskShortening, [&Rows](TMIXFileExport &W, bool) {
        for (size_t I = 0; I < Rows.size(); ++I)
            W.AddItem({Rows[I].get(), I + 1 < Rows.size() ? Rows[I + 1].get() : nullptr, {}});
    });
    const bool Ok = Writer.SaveToFile(FileName);
    // Taken over even when the day failed, so the next writer knows whether it may still ask.
    FAskShortening = Writer.AskShortening();
    return Ok;
}

// ---- TPlaylistMixExport -----------------------------------------------------------------

bool TPlaylistMixExport::Export(const QList<const TResultSongData *> &Rows, const QString &FileName,
                                const std::function<bool(int Line)> &Take)
{
    TMIXFileExport Writer(FQuestions, true, FAskShortening, [&](TMIXFileExport &W, bool) {
        for (int I = 0; I < Rows.size(); ++I) {
            if (!Take(I))
                continue;
            std::function<void()> Reveal;
            if (FReveal)
                Reveal = [this, I] { FReveal(I); };
            // The neighbour comes from the full list even when Take rejects it. A position
            // exported alone thus keeps the gap and planned time it has in the whole playlist.
            W.AddItem({Rows.at(I), I + 1 < Rows.size() ? Rows.at(I + 1) : nullptr, Reveal});
        }
    });
    const bool Ok = Writer.SaveToFile(FileName);
    FAskShortening = Writer.AskShortening();
    return Ok;
}

bool TPlaylistMixExport::ExportToMix(const QList<const TResultSongData *> &Rows, const QList<int> &Selected,
                                     const QString &FileName, bool SelectedOnly)
{
    // A set keeps the test for each line quick when many rows are selected.
    const QSet<int> Chosen(Selected.cbegin(), Selected.cend());
    const bool Ok = Export(Rows, FileName, [&](int Line) { return !SelectedOnly || Chosen.contains(Line); });
    if (!Ok)
        FCancelled = true;
    return Ok;
}

QStringList TPlaylistMixExport::ExportToMixByProfile(const QList<const TResultSongData *> &Rows,
                                                     const QString &BaseName, const TTimeProfileData &Profile)
{
    // Computed for every row, so that an index in the split sets is also a line number in Rows,
    // which is what Take receives.
    QList<int> Emissions;
    for (int I = 0; I < Rows.size(); ++I)
        Emissions.append(MixTiming(*Rows.at(I), I + 1 < Rows.size() ? Rows.at(I + 1) : nullptr).Emission);
    QList<int> Starts;
    for (int R = 0; R < Profile.RangeCount(); ++R)
        Starts.append(Profile.RangeAt(R).Start.msecsSinceStartOfDay());

    // One set per range start comes back, in the same order, so R indexes both lists. A range that
    // received no position still gets a file, with a count of 0.
    const std::vector<QList<int>> Sets = SplitByProfileRanges(Emissions, Starts);
    QStringList Written;
    for (int R = 0; R < int(Sets.size()); ++R) {
        const QSet<int> Members(Sets[R].cbegin(), Sets[R].cend());
        const QString FileName = BaseName + ProfileRangeSuffix(R, Starts.at(R)) + u".mix"_s;
        // A range that fails is left out; the others are still of use to the playout system.
        if (Export(Rows, FileName, [&Members](int Line) { return Members.contains(Line); }))
            Written.append(FileName);
    }
    return Written;
}

// ---- Split by time profile --------------------------------------------------------------

namespace {

// From Index on, the first neighbour that starts before the one ahead of it marks the pass
// over midnight; a position past the range end still belongs to the range when that is where
// the next range begins.
bool WrapsTo(const QList<int> &Emissions, const QList<int> &Remaining, int Index, int NextStart)
{
    // For 22:00, 23:00, 00:00 the hour first falls between the last two, so the result is true
    // only if the next range starts at 00:00. Later falls are not looked at.
    for (int J = Index; J + 1 < Remaining.size(); ++J) {
        const int Earlier = Emissions.at(Remaining.at(J));
        const int Later = Emissions.at(Remaining.at(J + 1));
        if (Later < Earlier)
            return Later == NextStart;
    }
    return false;
}

} // namespace

// Ranges take positions from the front of Remaining in playlist order, so each position is handed
// out at most once. With starts 06:00 and 12:00 and positions at 05:00, 07:00, 12:00 and 13:00,
// the first range keeps 07:00 and 12:00, the second 13:00, and 05:00 goes nowhere.
std::vector<QList<int>> SplitByProfileRanges(const QList<int> &Emissions, const QList<int> &RangeStarts)
{
    std::vector<QList<int>> Sets(RangeStarts.size());
    QList<int> Remaining;
    for (int I = 0; I < Emissions.size(); ++I)
        Remaining.append(I);

    for (int R = 0; R < RangeStarts.size(); ++R) {
        const bool Last = R + 1 == RangeStarts.size();
        const int Begin = RangeStarts.at(R);
        const int End = Last ? 0 : RangeStarts.at(R + 1);
        // Counts the positions this range has passed, kept or not. The loop stops at the first one
        // beyond the range, so they form an unbroken run at the front that can be removed at once.
        int Consumed = 0;
        for (int J = 0; J < Remaining.size(); ++J) {
            const int E = Emissions.at(Remaining.at(J));
            if (!Last) {
                if (E > End && !WrapsTo(Emissions, Remaining, J, End))
                    break;
                ++Consumed;
            }
            // Positions before the start of the range are used up without being kept. In the last
            // range, which has no end, this is the only test.
            if (E >= Begin)
                Sets[R].append(Remaining.at(J));
        }
        Remaining.remove(0, Last ? Remaining.size() : Consumed);
    }
    return Sets;
}

// The first range keeps the plain base name. Others add their start, with minutes only when not
// zero: 45000000 gives _1230 and 43200000 gives _12.
QString ProfileRangeSuffix(int RangeIndex, int StartMs)
{
    if (RangeIndex == 0)
        return QString();
    QString Suffix = u'_' + TwoDigits(StartMs / MsPerHour);
    const int Minutes = StartMs / MsPerMinute % 60;
    if (Minutes != 0)
        Suffix += TwoDigits(Minutes);
    return Suffix;
}
