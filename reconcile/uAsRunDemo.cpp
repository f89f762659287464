/*
 * Turns accepted days into the CSV text of a made-up playout log and records in Changes each
 * departure from the plan that it builds in. For each usable day it draws one song to drop and one
 * to move, writes the other planned rows with a small delay, adds a request while any remain, and
 * sorts the day's rows by start. All chance comes from a generator seeded per day, so the order of
 * the draws is part of the result: adding or reordering one changes the log a given seed yields.
 */
#include "reconcile/uAsRunDemo.h"

#include "core/uTimeUnits.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int MaxJitterSeconds = 20;
constexpr int MoveMinutesMin = 15;
constexpr int MoveMinutesMax = 25;

// Quotes only when needed: a;"b becomes "a;""b", which SplitCsv in the log reader turns back into
// the original.
QString CsvField(QString Text)
{
    if (Text.contains(u';') || Text.contains(u'"')) {
        Text.replace(u"\""_s, u"\"\""_s);
        return u'"' + Text + u'"';
    }
    return Text;
}

QString StartText(TDateTime Day, int Ms)
{
    return DecodeDate(Day).toString(u"yyyy-MM-dd"_s) + u' ' +
        QTime::fromMSecsSinceStartOfDay(Ms).toString(u"HH:mm:ss"_s);
}

QString LengthText(int Ms)
{
    // Rounds to the nearest second and counts a negative length as 0:00. Minutes are not carried
    // into hours, so 3723000 ms gives 62:03.
    const int Seconds = (qMax(0, Ms) + MsPerSecond / 2) / MsPerSecond;
    return u"%1:%2"_s.arg(Seconds / 60).arg(Seconds % 60, 2, 10, QChar(u'0'));
}

struct TLogRow
{
    // The start in milliseconds of the day, not an hour number.
    int Hour = 0;
    // Position in the plan, which settles the order of rows with equal starts.
    int Order = 0;
    QString Line;
};

} // namespace

TAsRunDemo MakeAsRunDemo(const QList<TDayReconciliation> &Days, const TAsRunSongIndex &Songs, quint32 Seed,
                         const QString &RequestCategory)
{
    TAsRunDemo Demo;
    QSet<int> Planned;
    for (const TDayReconciliation &Day : Days)
        for (const TDayRow &Row : Day.Planned)
            if (Row.SongId >= 0)
                Planned.insert(Row.SongId);
    // Requests: songs no day plans, those of the request category first, in id order.
    QList<int> Requests;
    QList<int> Others;
    for (const int Id : Songs.Ids())
        if (!Planned.contains(Id))
            (Songs.Song(Id)->Category == RequestCategory ? Requests : Others).append(Id);
    // One queue serves all days, and each day takes from its front, so no request is used twice.
    Requests.append(Others);

    QStringList Lines{u"początek;wykonawca;tytuł;długość;plik;muzyka"_s};
    for (const TDayReconciliation &Day : Days) {
        // Seeding from the day's whole number gives each day its own draws, whatever days come
        // before it.
        QRandomGenerator Random(Seed ^ quint32(qint64(Day.Day)));
        std::map<int, QList<int>> MusicByHour; // hour of the day -> music rows in order
        for (int I = 0; I < Day.Planned.size(); ++I)
            if (Day.Planned.at(I).Music)
                MusicByHour[Day.Planned.at(I).Hour / MsPerHour].append(I);
        QList<int> Hours;
        for (const auto &[Hour, Rows] : MusicByHour)
            if (Rows.size() >= 2)
                Hours.append(Hour);
        // Two different hours are needed or the loop that picks MoveHour would never end. A day
        // without them adds neither lines nor changes.
        if (Hours.size() < 2)
            continue;
        const int DropHour = Hours.at(int(Random.bounded(quint32(Hours.size()))));
        const int Dropped = MusicByHour[DropHour].last();
        int MoveHour = DropHour;
        while (MoveHour == DropHour)
            MoveHour = Hours.at(int(Random.bounded(quint32(Hours.size()))));
        const QList<int> &MoveRows = MusicByHour[MoveHour];
        const int Moved = MoveRows.at(int(Random.bounded(quint32(MoveRows.size()))));
        // The upper bound of bounded() is exclusive, hence the + 1: the shift is 15 to 25 whole
        // minutes.
        const int MoveBy = int(Random.bounded(MoveMinutesMin, MoveMinutesMax + 1)) * MsPerMinute;

        std::vector<TLogRow> Rows;
        for (int I = 0; I < Day.Planned.size(); ++I) {
            const TDayRow &P = Day.Planned.at(I);
            // Drawn before the dropped row is left out, so each planned row uses exactly one draw.
            const int Jitter = int(Random.bounded(MaxJitterSeconds + 1)) * MsPerSecond;
            if (I == Dropped) {
                Demo.Changes.append({Day.Day, TMatchKind::Dropped, P.Hour, -1, P.Artist, P.Title, P.SongId});
                continue;
            }
            // Cut to whole seconds because StartText writes no fraction.
            int Start = P.Hour / MsPerSecond * MsPerSecond + Jitter;
            if (I == Moved) {
                // A shift past midnight goes backwards instead: 23:50 moved by 20 minutes airs at
                // 23:30. The delay drawn above is not applied to a moved row.
                Start = P.Hour + MoveBy < MsPerDay ? P.Hour + MoveBy : P.Hour - MoveBy;
                Start = Start / MsPerSecond * MsPerSecond;
                Demo.Changes.append({Day.Day, TMatchKind::Moved, P.Hour, Start, P.Artist, P.Title, P.SongId});
            }
            // Keeps a delayed row within its day: 23:59:50 plus 15 seconds becomes 23:59:59.
            Start = qMin(Start, MsPerDay - MsPerSecond);
            const bool Blank = Day.PlannedBlank.at(I);
            const QStringList Fields = {StartText(Day.Day, Start), CsvField(Blank ? QString() : P.Artist),
                                        CsvField(P.Title),         LengthText(P.LengthMs),
                                        CsvField(P.FileName),      P.Music ? u"1"_s : u"0"_s};
            Rows.push_back({Start, I, Fields.join(u';')});
        }
        if (!Requests.isEmpty()) {
            const TIndexedSong *Song = Songs.Song(Requests.takeFirst());
            const int RequestHour = Hours.at(int(Random.bounded(quint32(Hours.size()))));
            const int Start = RequestHour * MsPerHour + 30 * MsPerMinute + int(Random.bounded(60)) * MsPerSecond;
            Demo.Changes.append({Day.Day, TMatchKind::Added, -1, Start, Song->Artist, Song->Title, Song->Id});
            const QStringList Fields = {StartText(Day.Day, Start),  CsvField(Song->Artist),   CsvField(Song->Title),
                                        LengthText(Song->LengthMs), CsvField(Song->FileName), u"1"_s};
            // An order past the last planned index puts the request after a planned row with the
            // same start.
            Rows.push_back({Start, int(Day.Planned.size()), Fields.join(u';')});
        }
        std::stable_sort(Rows.begin(), Rows.end(), [](const TLogRow &A, const TLogRow &B) {
            return A.Hour != B.Hour ? A.Hour < B.Hour : A.Order < B.Order;
        });
        for (const TLogRow &Row : Rows)
            Lines.append(Row.Line);
        Demo.Rows += int(Rows.size());
    }
    Demo.Bytes = "\xEF\xBB\xBF" + Lines.join(u"\r\n"_s).toUtf8() + "\r\n";
    return Demo;
}
