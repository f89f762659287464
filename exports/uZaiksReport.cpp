/*
 * Counts how often each song was played over a range of days and writes one semicolon-separated
 * line per reported song. Generate settles the target path, empties the tally, then adds the days
 * one by one, from the history file when there is one and otherwise from the current playlist.
 * Both sources end in AddEntry, which merges plays by song id; the filter on what is reported
 * comes only when the lines are built. The dates must be set before a name is proposed or a report
 * generated.
 */
#include "exports/uZaiksReport.h"

#include "core/uAppConfig.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uTimeUnits.h"
#include "exports/uTextExport.h"
#include "db/uDBSong.h"
#include "db/uDBSongsModule.h"
#include "playlists/uDayHistoryView.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uPlaylistLibrary.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString MusicCategory = u"1"_s;

QString WithoutEnclosingQuotes(const QString &Text)
{
    // A lone quote both starts and ends the text; the size check keeps it from being taken for a
    // pair.
    if (Text.size() >= 2 && Text.startsWith(u'"') && Text.endsWith(u'"'))
        return Text.mid(1, Text.size() - 2);
    return Text;
}

// The user may type either separator; on disk the program uses "/".
QString NormalizedPath(const QString &Text)
{
    QString Path = Text;
    Path.replace(u'\\', u'/');
    if (!Path.isEmpty() && QDir::isRelativePath(Path))
        Path = AppFilePath(Path);
    return Path;
}

QString WithoutTrailingSeparator(QString Folder)
{
    // Stops at one character, so the root "/" survives.
    while (Folder.size() > 1 && (Folder.endsWith(u'/') || Folder.endsWith(u'\\')))
        Folder.chop(1);
    return Folder;
}

// Applied to tallied songs, not to single plays. The category is compared as text, so "01" would
// not match.
bool Reported(const TResultSongData &Entry)
{
    return !Entry.ArtName.isEmpty() && !Entry.Title.isEmpty() && !Entry.Blank && Entry.Category == MusicCategory;
}

// The society's import splits lines at every ";": one inside a name would shift each later
// field of its line, so it becomes a ",".
QString FieldText(QString Value)
{
    return Value.replace(u';', u',');
}

// The details come from the first play tallied for the song; later plays only raise the count in
// the last field.
QString ReportLine(const TSongReference &Ref)
{
    const TResultSongData &E = *Ref.Entry;
    const QStringList Fields = {FieldText(E.ArtName),    FieldText(E.Title),        FieldText(E.Composer),
                                FieldText(E.Author),     FieldText(E.Producer),     FieldText(E.Company),
                                MsToHHMMSSmmm(E.DbTime), QString::number(Ref.Count)};
    return Fields.join(u';');
}

} // namespace

QString ZaiksDateText(TDateTime Day)
{
    return DecodeDate(Day).toString(u"dd.MM.yyyy"_s);
}

TZaiksReport::TZaiksReport(IPlaylistLibrary *Library) : FLibrary(Library)
{}

void TZaiksReport::SetDates(TDateTime From, TDateTime To)
{
    FFrom = From;
    FTo = To;
}

QString TZaiksReport::ProposedFileName() const
{
    QString Name = ZaiksDateText(FromDate());
    // Compared as calendar days, so one day gives "01.03.2024.txt" and a longer range "01.03.2024
    // - 31.03.2024.txt".
    if (DecodeDate(FromDate()) != DecodeDate(ToDate()))
        Name += u" - "_s + ZaiksDateText(ToDate());
    Name += u".txt"_s;
    if (ZaiksReportsFolder.isEmpty())
        return Name;
    const QString Folder = ZaiksReportsFolder;
    return Folder.endsWith(u'/') || Folder.endsWith(u'\\') ? Folder + Name : Folder + u'/' + Name;
}

void TZaiksReport::FileNameEdited(const QString &Text)
{
    // True only while the text equals the proposal exactly, so typing the proposed name back turns
    // it on again.
    FAutoNaming = !ZaiksReportsFolder.isEmpty() && Text == ProposedFileName();
}

TZaiksReport::TResult TZaiksReport::Generate(const QString &FileName, IZaiksReportMessages &Messages)
{
    // Quotes go first: with a leading quote an absolute path would look relative. "/rep/may.txt"
    // then splits into the folder "/rep" and the name "may.txt".
    const QString Path = NormalizedPath(WithoutEnclosingQuotes(FileName));
    const qsizetype Sep = Path.lastIndexOf(u'/');
    const QString Folder = WithoutTrailingSeparator(Path.left(Sep + 1));
    const QString NamePart = Path.mid(Sep + 1);

    if (!Folder.isEmpty())
        QDir().mkpath(Folder);
    // The result of mkpath is not used; this check decides, and it also catches a plain file that
    // bears the folder's name.
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) {
        Messages.ShowError(u"Nie można utworzyć katalogu: %1"_s.arg(Folder));
        return TResult::Failed;
    }
    // Both sides are normalized, so a different slash or a trailing one does not cause a save. The
    // folder is remembered even when a later step fails.
    if (Folder != WithoutTrailingSeparator(NormalizedPath(ZaiksReportsFolder))) {
        ZaiksReportsFolder = Folder;
        SaveSettings();
    }
    if (NamePart.isEmpty()) {
        Messages.ShowError(u"Proszę podać nazwę pliku."_s);
        return TResult::Failed;
    }

    QStringList Lines;
    try {
        // Lives only inside the try block, so it is gone before any of the messages below is
        // shown, also after an exception.
        TWaitCursor Wait;
        ClearTally();
        // The library may have changed since the last run.
        FSongsByName.reset();
        // Both end days are included. A start after the end runs no day and finishes as NoData.
        for (QDate Day = DecodeDate(FromDate()); Day <= DecodeDate(ToDate()); Day = Day.addDays(1))
            AddDay(EncodeDate(Day));
        Lines = ReportLines();
    } catch (const EArError &Error) {
        // A day that cannot be read would make every count of the report too low.
        Messages.ShowError(Error.Message());
        return TResult::Failed;
    }

    // Returns before writing, so a file already at that path keeps its content.
    if (Lines.isEmpty()) {
        Messages.ShowInformation(u"Brak danych w wybranym zakresie czasowym."_s);
        return TResult::NoData;
    }
    QString Error;
    if (!WriteFileAtomically(Path, ExportLinesToBytes(Lines), &Error)) {
        Messages.ShowError(u"Błąd podczas zapisywania pliku \"%1\". (%2)"_s.arg(Path, Error));
        return TResult::Failed;
    }
    Messages.ShowInformation(u"Raport zapisany do pliku."_s);
    return TResult::Written;
}

void TZaiksReport::AddDay(TDateTime Day)
{
    // Acceptance deletes the current playlist: what was aired is in the history file.
    const QString History = ExistingDayFileName(TDayFileKind::History, Day);
    if (!History.isEmpty()) {
        AddHistoryDay(History, Day);
        return;
    }
    ReadCurrentDay(
        nullptr, false, [this](std::unique_ptr<TResultSongData> Row) { AddEntry(std::move(Row)); }, Day, FLibrary);
}

// Throws when the file cannot be read, which ends the whole run in Generate. The name index is
// built at the first history day and reused for the rest of the run.
void TZaiksReport::AddHistoryDay(const QString &FileName, TDateTime Day)
{
    TDayHistoryView View;
    if (!View.LoadHistoryView(FileName))
        throw EArError(u"Błąd odczytu pliku %1."_s.arg(FileName));
    if (!FSongsByName)
        FSongsByName = SongsByName();
    IPlaylistLibrary &Library = FLibrary ? *FLibrary : *SongsModuleLibrary();
    for (const TDayHistoryView::TLine &Line : View.Lines()) {
        if (Line.Blank)
            continue;
        // A song that has left the library since is left out, as on a current playlist.
        const int SongId =
            HistorySongId(Line.Artist, Line.Title, Day + double(TimeTextToMs(Line.Hour) / MsPerMinute) / MinutesPerDay);
        auto Row = std::make_unique<TResultSongData>();
        if (SongId < 0 || !Library.LoadSongData(*Row, SongId))
            continue;
        // ReportLine prints DbTime, so the loaded PlayTime has to be copied there before the row
        // joins the tally.
        Row->DbTime = Row->PlayTime;
        AddEntry(std::move(Row));
    }
}

// The history file keeps only texts, so its songs are found by artist name and title.
TZaiksReport::TSongsByName TZaiksReport::SongsByName() const
{
    TSongsByName Index;
    IPlaylistLibrary &Library = FLibrary ? *FLibrary : *SongsModuleLibrary();
    Library.ForEachSong([&Index](TDBSong &Song) { Index.emplace(std::pair(Song.Art_Name, Song.Title), Song.Id); });
    return Index;
}

// FSongsByName must be filled before the call. Gives -1 for unknown names and the id itself when
// only one song matches, without asking for plays. Among several, the first with a play around
// Moment wins, otherwise the lowest id.
int TZaiksReport::HistorySongId(const QString &Artist, const QString &Title, TDateTime Moment) const
{
    const auto [First, Last] = FSongsByName->equal_range({Artist, Title});
    if (First == Last)
        return -1;
    int Lowest = First->second;
    if (std::next(First) == Last)
        return Lowest;
    // Two songs of the same names (versions, or one in two categories): acceptance recorded
    // the aired one's play at the minute of its row. Well inside a minute, so that neighbouring
    // rows never count.
    constexpr double Margin = 20.0 / SecondsPerDay;
    // For a Moment of 07:03 the window runs from 07:02:40 to 07:03:20, so plays recorded at 07:02
    // or 07:04 stay outside.
    for (auto It = First; It != Last; ++It) {
        if (SongsModule && SongsModule->CountPlays(It->second, false, Moment - Margin, Moment + Margin, false) > 0)
            return It->second;
        // Keeps the fallback independent of the order of the index: ids 12 and 7 without a
        // matching play give 7.
        Lowest = std::min(Lowest, It->second);
    }
    return Lowest;
}

// The first entry of a song is kept with a count of 1; later ones are freed here after raising it,
// so three plays leave one entry with Count 3.
void TZaiksReport::AddEntry(std::unique_ptr<TResultSongData> Entry)
{
    if (!Entry)
        return;
    if (TSongReference *Known = FTally.ObjectOfKey(Entry->Song_Id)) {
        ++Known->Count;
        return;
    }
    // Read before the move: within one call the arguments have no fixed order, and Entry could
    // already be empty.
    const int Key = Entry->Song_Id;
    FTally.AddKeyObject(Key, new TSongReference{1, std::move(Entry)});
}

QStringList TZaiksReport::ReportLines() const
{
    QStringList Lines;
    for (int I = 0; I < FTally.Count(); ++I) {
        const TSongReference *Ref = FTally.Objects(I);
        if (Ref && Ref->Entry && Reported(*Ref->Entry))
            Lines.append(ReportLine(*Ref));
    }
    return Lines;
}
