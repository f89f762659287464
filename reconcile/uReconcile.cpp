/*
 * Compares accepted days with an as-run log, builds each day as it aired and puts it in place on
 * disk and on the server. Prepare groups the log by day; for each usable day ReadDay loads the
 * present state, PrepareDay matches the rows and BuildNewDay fills in the new history bytes and
 * plays of the same TDayReconciliation. Apply and Undo each save a target in the marker file and
 * leave the change itself to Complete, which CompleteStopped uses as well. CompleteStopped belongs
 * before Prepare or Undo, since neither looks for a marker left by an earlier run.
 */
#include "reconcile/uReconcile.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uTimeUnits.h"
#include "db/uDBSongsModule.h"
#include "playlists/uDayHistoryView.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uPlaylistLibrary.h"
#include "rules/HTMLParser.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMultiHash>

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// CompleteStopped finds the markers by this ending alone, so the names of the plan files must not
// end with it.
const QString MarkerSuffix = u".uzgadnianie"_s;

// The files of reconciliation lie in a folder of their own below the history folder: the
// history folder's every file counts as an accepted day where the last accepted day is sought.
QString SideFolder()
{
    return AppFilePath(DayFolderName(TDayFileKind::History) + u"/Uzgodnienia"_s);
}

// Keeps the history file's own name in front of the suffix, because CompleteStopped reads the day
// back from a marker's name with FileNameToDate.
QString SideFileName(TDateTime Day, const QString &Suffix)
{
    return SideFolder() + u'/' + QFileInfo(DayFileName(TDayFileKind::History, Day)).fileName() + Suffix;
}

QString DayText(TDateTime Day)
{
    return DecodeDate(Day).toString(u"yyyy-MM-dd"_s);
}

TDateTime DayEnd(TDateTime Day)
{
    // Half a second before midnight: plays lie on whole minutes, and the next day's first one
    // must stay outside.
    return Day + double(MsPerDay - MsPerSecond / 2) / MsPerDay;
}

TDateTime MinuteMoment(TDateTime Day, int Minute)
{
    // The very expression acceptance records a play with, so the two meet to the last bit.
    return Day + double(Minute) / MinutesPerDay;
}

// Exists tells an empty file from one that cannot be opened; the bytes are empty in both cases.
QByteArray FileBytes(const QString &Path, bool &Exists)
{
    QFile File(Path);
    Exists = File.open(QIODevice::ReadOnly);
    return Exists ? File.readAll() : QByteArray();
}

QByteArray FileBytes(const QString &Path)
{
    bool Exists = false;
    return FileBytes(Path, Exists);
}

void WriteOrThrow(const QString &Path, const QByteArray &Bytes)
{
    QString Error;
    if (!WriteFileAtomically(Path, Bytes, &Error))
        throw EArError(u"Błąd podczas zapisywania pliku \"%1\". (%2)"_s.arg(QDir::toNativeSeparators(Path), Error));
}

QString Digest(const QByteArray &Bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex());
}

// Each play becomes a pair of id and minute, so song 17 at 10:05 is stored as [17, 605].
// PlaysFromJson reads the pair by position.
QJsonArray PlaysToJson(const QList<TPlayAt> &Plays)
{
    QJsonArray Array;
    for (const TPlayAt &P : Plays)
        Array.append(QJsonArray{P.Id, P.Minute});
    return Array;
}

// Lenient by design of the Qt calls: a value that is not an array gives no plays, and a pair with
// missing entries gives id -1 and minute 0.
QList<TPlayAt> PlaysFromJson(const QJsonValue &Value)
{
    QList<TPlayAt> Plays;
    for (const QJsonValue &Item : Value.toArray()) {
        const QJsonArray Pair = Item.toArray();
        Plays.append({Pair.at(0).toInt(-1), Pair.at(1).toInt()});
    }
    return Plays;
}

QJsonObject DayPlaysToJson(const TDayPlays &Plays)
{
    return {{u"songs"_s, PlaysToJson(Plays.Songs)}, {u"artists"_s, PlaysToJson(Plays.Artists)}};
}

TDayPlays DayPlaysFromJson(const QJsonObject &Object)
{
    TDayPlays Plays;
    Plays.Songs = PlaysFromJson(Object.value(u"songs"_s));
    Plays.Artists = PlaysFromJson(Object.value(u"artists"_s));
    return Plays;
}

// Gives nothing only when the file cannot be opened; content that is not a JSON object throws.
// Callers can thus take an absent marker or plan as a normal state.
std::optional<QJsonObject> ReadJsonFile(const QString &Path)
{
    bool Exists = false;
    const QByteArray Bytes = FileBytes(Path, Exists);
    if (!Exists)
        return std::nullopt;
    const QJsonDocument Doc = QJsonDocument::fromJson(Bytes);
    if (!Doc.isObject())
        throw EArError(
            u"Błąd podczas ładowania pliku \"%1\". (%2)"_s.arg(QDir::toNativeSeparators(Path), u"niepoprawny JSON"_s));
    return Doc.object();
}

class TSongsModuleReconcileServer : public IReconcileServer
{
public:
    std::optional<TDayPlays> DayPlays(TDateTime Day, QString &Error) override
    {
        TDayPlays Plays;
        for (const bool Artists : {false, true}) {
            const std::optional<QList<TPlayAt>> Found = KindPlays(Day, Artists);
            if (!Found) {
                Error = u"Serwer bazy danych nie podał odtworzeń dnia %1."_s.arg(DayText(Day));
                return std::nullopt;
            }
            (Artists ? Plays.Artists : Plays.Songs) = *Found;
        }
        Plays.Sort();
        return Plays;
    }

    // The text returned is the error, so an empty one means success. Without a SongsModule the
    // request is not tried and the error comes back at once.
    QString ReplaceDayPlays(TDateTime Day, const TDayPlays &Plays) override
    {
        const auto ToJson = [Day](const QList<TPlayAt> &List) {
            QJsonArray Array;
            for (const TPlayAt &P : List)
                Array.append(QJsonObject{{u"id"_s, P.Id}, {u"date"_s, MinuteMoment(Day, P.Minute)}});
            return Array;
        };
        if (!SongsModule ||
            !SongsModule->SyncRequest(u"replaceDayPlays"_s,
                                      QJsonObject{{u"from"_s, Day},
                                                  {u"to"_s, DayEnd(Day)},
                                                  {u"songs"_s, ToJson(Plays.Songs)},
                                                  {u"artists"_s, ToJson(Plays.Artists)}}))
            return u"Serwer bazy danych nie zapisał odtworzeń dnia %1."_s.arg(DayText(Day));
        return {};
    }

private:
    // Asks in two steps: first which ids were played within the day, then the moments of those
    // ids. Nothing means a failed request, while an empty list means a day without plays; mixing
    // the two up would make ReadDay take a silent server for an empty day.
    static std::optional<QList<TPlayAt>> KindPlays(TDateTime Day, bool Artists)
    {
        if (!SongsModule)
            return std::nullopt;
        const QString Prefix = Artists ? u"getArtists"_s : u"getSongs"_s;
        const std::optional<QJsonValue> Played = SongsModule->SyncRequest(
            Prefix + u"PlayStats"_s, QJsonObject{{u"played"_s, true}, {u"from"_s, Day}, {u"to"_s, DayEnd(Day)}});
        if (!Played)
            return std::nullopt;
        QJsonArray Ids;
        for (const QJsonValue &Stat : Played->toArray())
            Ids.append(Stat.toObject().value(u"id"_s).toInt());
        QList<TPlayAt> Plays;
        if (Ids.isEmpty())
            return Plays;
        const std::optional<QJsonValue> Times = SongsModule->SyncRequest(
            Prefix + u"PlayTimes"_s, QJsonObject{{u"ids"_s, Ids}, {u"from"_s, Day}, {u"to"_s, DayEnd(Day)}});
        if (!Times)
            return std::nullopt;
        const QJsonArray Lists = Times->toArray();
        // The answer holds one list of moments per requested id, matched by position, so Ids must
        // keep the order it was sent in. The moment is a day with a fraction: 0.0625 past midnight
        // times 1440 is minute 90. Rounding is needed because the subtraction may give 89.9999,
        // which a plain cast would turn into 89.
        for (qsizetype I = 0; I < Ids.size() && I < Lists.size(); ++I)
            for (const QJsonValue &Moment : Lists.at(I).toArray())
                Plays.append({Ids.at(I).toInt(), int(std::lround((Moment.toDouble() - Day) * MinutesPerDay))});
        return Plays;
    }
};

// Whole minutes, rounded down: a row at 10:05:59 belongs to minute 605. ReadDay looks plays up by
// the same minute BuildNewDay records them with, so both must go through this function.
int RowMinute(int Hour)
{
    return Hour / MsPerMinute;
}

} // namespace

// Changed compares plays as lists, so both sides have to be sorted or the same plays in another
// order would count as a change.
void TDayPlays::Sort()
{
    std::sort(Songs.begin(), Songs.end());
    std::sort(Artists.begin(), Artists.end());
}

IReconcileServerPtr SongsModuleReconcileServer()
{
    static const IReconcileServerPtr Server = std::make_shared<TSongsModuleReconcileServer>();
    return Server;
}

int TDayReconciliation::Count(TMatchKind Kind) const
{
    return int(std::count_if(Matches.cbegin(), Matches.cend(), [Kind](const TMatch &M) { return M.Kind == Kind; }));
}

bool TReconcileRun::Changed() const
{
    return std::any_of(Days.cbegin(), Days.cend(), [](const TDayReconciliation &D) { return D.Changed(); });
}

QString PlanFileName(TDateTime Day)
{
    return SideFileName(Day, u".plan"_s);
}

QString PlanPlaysFileName(TDateTime Day)
{
    return SideFileName(Day, u".plan.plays"_s);
}

QString ReconcilingFileName(TDateTime Day)
{
    return SideFileName(Day, MarkerSuffix);
}

QString NotAcceptedText(TDateTime Day)
{
    return u"Dzień %1 nie jest zatwierdzony: najpierw go zatwierdź."_s.arg(DayText(Day));
}

// A null argument stands for the program's own server or library. The library is not read here but
// on the first call of Songs.
TReconciler::TReconciler(IReconcileServerPtr Server, std::shared_ptr<IPlaylistLibrary> Library)
    : FServer(Server ? std::move(Server) : SongsModuleReconcileServer()),
      FLibrary(Library ? std::move(Library) : SongsModuleLibrary())
{}

TReconciler::~TReconciler() = default;

// The index is built once and kept for the life of the reconciler, so songs changed in the library
// afterwards are not seen by it.
const TAsRunSongIndex &TReconciler::Songs()
{
    if (!FSongs)
        FSongs = TAsRunSongIndex::FromLibrary(*FLibrary);
    return *FSongs;
}

bool TReconciler::IsReconciled(TDateTime Day)
{
    // The kept plan stands for the day only while the history file is the one the last
    // reconciliation wrote: a day stepped back and accepted anew has a plan of its own.
    bool Exists = false;
    const QByteArray History = FileBytes(DayFileName(TDayFileKind::History, Day), Exists);
    if (!Exists || !QFileInfo::exists(PlanFileName(Day)))
        return false;
    // An unreadable plays file counts as not reconciled instead of throwing, which lets callers
    // ask without a handler of their own.
    try {
        const std::optional<QJsonObject> Plays = ReadJsonFile(PlanPlaysFileName(Day));
        return Plays && Plays->value(u"aired"_s).toString() == Digest(History);
    } catch (const EArError &) {
        return false;
    }
}

// An error thrown by Complete ends the loop, so the days after it keep their markers and wait for
// the next call.
QList<TDateTime> TReconciler::CompleteStopped()
{
    QList<TDateTime> Done;
    const QDir Folder(SideFolder());
    QStringList Names = Folder.entryList({u"*"_s + MarkerSuffix}, QDir::Files, QDir::Name);
    for (const QString &Name : std::as_const(Names)) {
        const TDateTime Day = FileNameToDate(Name);
        if (Day == 0)
            continue;
        if (Complete(Day))
            Done.append(Day);
    }
    return Done;
}

// Carries out the target held by the marker and may be run again after a stop at any later step:
// replacing the plays and writing the history with the same content gives the same day. The
// history digest then equals either the before value or that of the target, and both are accepted
// below.
bool TReconciler::Complete(TDateTime Day)
{
    const QString Marker = ReconcilingFileName(Day);
    const std::optional<QJsonObject> Target = ReadJsonFile(Marker);
    if (!Target)
        return false;
    const QByteArray History = QByteArray::fromBase64(Target->value(u"history"_s).toString().toLatin1());
    if (History.isEmpty()) {
        // A marker cut short by a crash while it was written: nothing was changed after it.
        QFile::remove(Marker);
        return false;
    }
    // Only the day the change started from, or the one it makes, is finished: a day stepped back
    // or accepted anew since has a history of its own, and one cleared away has none.
    bool Exists = false;
    const QString Now = Digest(FileBytes(DayFileName(TDayFileKind::History, Day), Exists));
    if (!Exists || (Now != Target->value(u"before"_s).toString() && Now != Digest(History))) {
        QFile::remove(Marker);
        return false;
    }
    TDayPlays Plays = DayPlaysFromJson(Target->value(u"plays"_s).toObject());
    // A refusal leaves both the history file and the marker as they were, so the day can be
    // finished later.
    if (const QString Error = FServer->ReplaceDayPlays(Day, Plays); !Error.isEmpty())
        throw EArError(Error);
    WriteOrThrow(DayFileName(TDayFileKind::History, Day), History);
    if (Target->value(u"undo"_s).toBool()) {
        QFile::remove(PlanFileName(Day));
        QFile::remove(PlanPlaysFileName(Day));
    } else {
        // Only the aired digest changes; the planned plays already in the file must survive for
        // Undo. The digest is that of the history just written, which is what lets IsReconciled
        // recognise the day.
        QJsonObject Kept = ReadJsonFile(PlanPlaysFileName(Day)).value_or(QJsonObject());
        Kept.insert(u"aired"_s, Digest(History));
        WriteOrThrow(PlanPlaysFileName(Day), QJsonDocument(Kept).toJson(QJsonDocument::Compact));
    }
    // The marker goes last, because a failure in any step above has to leave it for
    // CompleteStopped.
    QFile::remove(Marker);
    return true;
}

// Sorts the days of the range into three groups: Days to compare, Refusals for days without a
// history file, and Notes for days the log has no music for. The music test comes first, so a day
// that fails both gets only a note. Nothing is written to disk or to the server.
TReconcileRun TReconciler::Prepare(const TAsRunLog &Log, TDateTime From, TDateTime To, int ToleranceMs)
{
    const TDateTime First = From != 0 ? std::floor(From) : Log.FirstDay();
    const TDateTime Last = To != 0 ? std::floor(To) : Log.LastDay();
    std::map<qint64, QList<TAsRunRow>> ByDay;
    for (const TAsRunRow &Row : Log.Rows) {
        // A start of 45000.75 falls on day 45000. Whole days convert exactly to the integer key of
        // the map, so the lookup below does not depend on comparing fractions.
        const TDateTime Day = std::floor(Row.Start);
        if (Day >= First && Day <= Last)
            ByDay[qint64(Day)].append(Row);
    }
    TReconcileRun Run;
    for (TDateTime Day = First; Day <= Last; Day += 1) {
        const auto It = ByDay.find(qint64(Day));
        if (It == ByDay.end() ||
            std::none_of(It->second.cbegin(), It->second.cend(), [](const TAsRunRow &R) { return R.Music; })) {
            Run.Notes.append(
                u"Dzień %1: dziennik emisji nie ma jego utworów, dzień pozostaje bez zmian."_s.arg(DayText(Day)));
            continue;
        }
        if (ExistingDayFileName(TDayFileKind::History, Day).isEmpty()) {
            Run.Refusals.append(NotAcceptedText(Day));
            continue;
        }
        TDayReconciliation Reconciliation = ReadDay(Day);
        PrepareDay(Reconciliation, It->second, ToleranceMs);
        Run.Days.append(std::move(Reconciliation));
    }
    return Run;
}

// Builds Planned from the history file and gives each row a song id where one can be found, since
// the matching prefers ids. CurrentHistory and CurrentPlays are kept as read: Changed compares
// against them, and Apply saves them as the plan at the first reconciliation.
TDayReconciliation TReconciler::ReadDay(TDateTime Date)
{
    TDayReconciliation Day;
    Day.Day = std::floor(Date);
    const TAsRunSongIndex &Index = Songs();
    const QString HistoryName = DayFileName(TDayFileKind::History, Day.Day);
    Day.CurrentHistory = FileBytes(HistoryName);
    Day.Reconciled = IsReconciled(Day.Day);
    TDayHistoryView View;
    if (!View.LoadHistoryView(HistoryName))
        throw EArError(u"Błąd podczas ładowania pliku \"%1\". (%2)"_s.arg(QDir::toNativeSeparators(HistoryName),
                                                                          u"brak play listy"_s));
    QString Error;
    const std::optional<TDayPlays> Held = FServer->DayPlays(Day.Day, Error);
    if (!Held)
        throw EArError(Error);
    Day.CurrentPlays = *Held;
    Day.CurrentPlays.Sort();

    // The history file names its songs only by artist and title; the server's play at the row's
    // minute tells which song of those names it was.
    QMultiHash<int, int> PlayedAt;
    for (const TPlayAt &P : std::as_const(Day.CurrentPlays.Songs))
        PlayedAt.insert(P.Minute, P.Id);
    for (const TDayHistoryView::TLine &Line : View.Lines()) {
        TDayRow Row;
        Row.Hour = TimeTextToMs(Line.Hour);
        Row.LengthMs = TimeTextToMs(Line.Time);
        Row.Artist = Line.Artist;
        Row.Title = Line.Title;
        if (!Line.Blank) {
            const QString ArtistKey = MatchText(Line.Artist);
            const QString TitleKey = MatchText(Line.Title);
            const int Minute = RowMinute(Row.Hour);
            // A play found for a row is erased so that it serves one row only. With songs 12 and
            // 40 of equal names both played in minute 605, the first row takes one of them and the
            // second row gets the other.
            for (auto It = PlayedAt.find(Minute); It != PlayedAt.end() && It.key() == Minute; ++It) {
                const TIndexedSong *Song = Index.Song(It.value());
                if (Song && MatchText(Song->Artist) == ArtistKey && MatchText(Song->Title) == TitleKey) {
                    Row.SongId = It.value();
                    PlayedAt.erase(It);
                    break;
                }
            }
            // No play at that minute fits, so the names decide, and of several songs with the same
            // names the lowest id is taken. A row still without an id stays music and can be
            // matched by artist and title.
            if (Row.SongId < 0)
                Row.SongId = Index.SongByName(ArtistKey, TitleKey);
            if (const TIndexedSong *Song = Index.Song(Row.SongId)) {
                Row.FileName = Song->FileName;
                Row.Music = Song->Music;
            }
        }
        Row.Music = Row.Music && !Line.Blank;
        Day.Planned.append(Row);
        // PlannedBlank runs parallel to Planned, index for index; BuildNewDay relies on that.
        Day.PlannedBlank.append(Line.Blank);
    }

    return Day;
}

void TReconciler::PrepareDay(TDayReconciliation &Day, const QList<TAsRunRow> &Rows, int ToleranceMs)
{
    const TAsRunSongIndex &Index = Songs();
    for (const TAsRunRow &Log : Rows) {
        TDayRow Row;
        // Turns the fraction of the day into milliseconds: 0.5 gives 43200000. The upper bound
        // matters for a start just before midnight, which could round up to 86400000 and so to a
        // minute of the next day.
        Row.Hour = int(std::clamp<qint64>(std::llround((Log.Start - Day.Day) * MsPerDay), 0, MsPerDay - 1));
        Row.LengthMs = Log.LengthMs;
        Row.Artist = Log.Artist;
        Row.Title = Log.Title;
        Row.SongId = Log.SongId;
        Row.FileName = Log.FileName;
        Row.Music = Log.Music;
        // Every row is added, music or not, so that the Aired index of a match points to the right
        // row.
        Day.Aired.append(Row);
    }
    Day.Matches = MatchDay(Day.Planned, Day.Aired, ToleranceMs, &Index);
    BuildNewDay(Day);
}

// Puts the day together from two sources: the planned rows that are not music, and the aired side
// of each match. From the sorted result it derives both the history file and the plays, so the two
// describe the same rows. NewPlays is emptied first, so a second call does not add to the first.
void TReconciler::BuildNewDay(TDayReconciliation &Day)
{
    const TAsRunSongIndex &Index = Songs();
    struct TOut
    {
        TResultSongData Row;
        int SongId = -1;
        int Order = 0;
    };
    std::vector<TOut> Out;
    // What is not music stays where the plan put it; the log speaks only for the music.
    for (int I = 0; I < Day.Planned.size(); ++I) {
        const TDayRow &P = Day.Planned.at(I);
        if (P.Music)
            continue;
        TOut O;
        O.Row.Hour = P.Hour;
        O.Row.ArtName = P.Artist;
        O.Row.Title = P.Title;
        O.Row.SetPlayTime(P.LengthMs);
        O.Row.Blank = Day.PlannedBlank.at(I);
        // A row that names a song keeps its id, because ReplaceDayPlays removes every play of the
        // day and this one must be written again. A blank row has no play to keep.
        O.SongId = O.Row.Blank ? -1 : P.SongId;
        O.Order = I;
        Out.push_back(std::move(O));
    }
    for (const TMatch &M : std::as_const(Day.Matches)) {
        // A dropped row did not air, so it enters neither the new history nor the new plays.
        if (M.Aired < 0)
            continue;
        const TDayRow &A = Day.Aired.at(M.Aired);
        const TIndexedSong *Song = Index.Song(M.SongId);
        TOut O;
        O.Row.Hour = A.Hour;
        // Library names, so that the reports find the song again by them.
        O.Row.ArtName = Song ? Song->Artist : A.Artist;
        O.Row.Title = Song ? Song->Title : A.Title;
        int Length = A.LengthMs;
        // A negative length means the log gave none. The planned length of the matched row is
        // tried first, then the library's, and 0 is the last resort; a logged length of 0 is kept.
        if (Length < 0 && M.Planned >= 0)
            Length = Day.Planned.at(M.Planned).LengthMs;
        if (Length < 0)
            Length = Song ? Song->LengthMs : 0;
        O.Row.SetPlayTime(Length);
        O.SongId = Song ? M.SongId : -1;
        // Decides between rows with the same start: the planned ones come first, then the aired
        // ones in log order. With 40 planned rows, aired row 3 gets 43, above any planned index.
        O.Order = int(Day.Planned.size()) + M.Aired;
        Out.push_back(std::move(O));
    }
    std::stable_sort(Out.begin(), Out.end(), [](const TOut &X, const TOut &Y) {
        return X.Row.Hour != Y.Row.Hour ? X.Row.Hour < Y.Row.Hour : X.Order < Y.Order;
    });
    QList<const TResultSongData *> Rows;
    Day.NewPlays = {};
    for (const TOut &O : Out) {
        // The list holds pointers into Out, so Out must not grow or be sorted again until
        // HistoryFileLines has used them.
        Rows.append(&O.Row);
        if (O.SongId < 0)
            continue;
        const int Minute = RowMinute(O.Row.Hour);
        Day.NewPlays.Songs.append({O.SongId, Minute});
        // An artist play is recorded beside the song play at the same minute, unless the library
        // song has no artist id.
        if (const TIndexedSong *Song = Index.Song(O.SongId); Song && Song->ArtistId >= 0)
            Day.NewPlays.Artists.append({Song->ArtistId, Minute});
    }
    Day.NewPlays.Sort();
    Day.NewHistory = XmlLinesToBytes(HistoryFileLines(Rows, Day.Day));
}

// Saves the plan if none is valid for the day, then writes the marker, then lets Complete make the
// change. The marker must be complete before anything of the day is touched, since it is all that
// CompleteStopped has to go on.
void TReconciler::Apply(TDayReconciliation &Day)
{
    if (!Day.Changed())
        return;
    // A day reconciled before keeps its first plan. Saving again would store the reconciled day as
    // the plan, and Undo could no longer reach the one that was accepted.
    if (!IsReconciled(Day.Day)) {
        // The plays first: a plan file without them would offer an undo that cannot be done.
        QJsonObject Kept{{u"plays"_s, DayPlaysToJson(Day.CurrentPlays)}, {u"aired"_s, QString()}};
        WriteOrThrow(PlanPlaysFileName(Day.Day), QJsonDocument(Kept).toJson(QJsonDocument::Compact));
        WriteOrThrow(PlanFileName(Day.Day), Day.CurrentHistory);
    }
    // Base64 carries the history through JSON byte for byte. The before digest ties the marker to
    // the history this change was computed from.
    const QJsonObject Target{{u"history"_s, QString::fromLatin1(Day.NewHistory.toBase64())},
                             {u"plays"_s, DayPlaysToJson(Day.NewPlays)},
                             {u"before"_s, Digest(Day.CurrentHistory)},
                             {u"undo"_s, false}};
    WriteOrThrow(ReconcilingFileName(Day.Day), QJsonDocument(Target).toJson(QJsonDocument::Compact));
    Complete(Day.Day);
    Day.Applied = true;
}

// Works like Apply with the kept plan as its target. The undo flag makes Complete delete the two
// plan files once the history is back, so a second Undo is refused until the day is reconciled
// again.
void TReconciler::Undo(TDateTime Day)
{
    if (!IsReconciled(Day))
        throw EArError(u"Dzień %1 nie był uzgodniony z emisją lub zmieniono go po uzgodnieniu."_s.arg(DayText(Day)));
    const QByteArray Plan = FileBytes(PlanFileName(Day));
    const std::optional<QJsonObject> Kept = ReadJsonFile(PlanPlaysFileName(Day));
    const QJsonObject Target{{u"history"_s, QString::fromLatin1(Plan.toBase64())},
                             {u"plays"_s, Kept->value(u"plays"_s).toObject()},
                             {u"before"_s, Digest(FileBytes(DayFileName(TDayFileKind::History, Day)))},
                             {u"undo"_s, true}};
    WriteOrThrow(ReconcilingFileName(Day), QJsonDocument(Target).toJson(QJsonDocument::Compact));
    Complete(Day);
}
