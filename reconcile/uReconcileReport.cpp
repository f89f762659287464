/*
 * Turns the result of a reconciliation run into two forms of the same report: Polish text lines
 * and a JSON object. Both writers walk Run.Days in order and take their rows from DayDifferences,
 * which drops matches aired as planned and formats the times, so the two list the same differences
 * in the same order. The functions only read the run and keep no state between calls.
 */
#include "reconcile/uReconcileReport.h"

#include "core/uTimeUnits.h"

#include <QJsonArray>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

// Drops the milliseconds: 3723900 gives "01:02:03". A value outside one day makes an invalid
// QTime, whose text is empty.
QString ClockText(int Ms)
{
    return QTime::fromMSecsSinceStartOfDay(Ms).toString(u"HH:mm:ss"_s);
}

QString DayText(TDateTime Day)
{
    return DecodeDate(Day).toString(u"yyyy-MM-dd"_s);
}

// Sets the order of the counts in a text line. AsPlanned belongs here although DayDifferences
// leaves it out: the counts cover it, the list does not.
constexpr TMatchKind Kinds[] = {TMatchKind::AsPlanned, TMatchKind::Moved, TMatchKind::Dropped, TMatchKind::Added,
                                TMatchKind::AddedUnknown};

} // namespace

QList<TDifference> DayDifferences(const TDayReconciliation &Day)
{
    QList<TDifference> List;
    for (const TMatch &M : Day.Matches) {
        if (M.Kind == TMatchKind::AsPlanned)
            continue;
        TDifference D;
        D.Kind = M.Kind;
        D.SongId = M.SongId;
        // The planned row gives the names whenever there is one, so a match needs at least one
        // index that is not negative.
        const TDayRow &Named = M.Planned >= 0 ? Day.Planned.at(M.Planned) : Day.Aired.at(M.Aired);
        D.Artist = Named.Artist;
        D.Title = Named.Title;
        if (M.Planned >= 0)
            D.Planned = ClockText(Day.Planned.at(M.Planned).Hour);
        if (M.Aired >= 0)
            D.Aired = ClockText(Day.Aired.at(M.Aired).Hour);
        List.append(D);
    }
    return List;
}

QStringList ReconcileReportLines(const TReconcileRun &Run)
{
    QStringList Lines;
    for (const QString &Refusal : Run.Refusals)
        Lines.append(Refusal);
    for (const QString &Note : Run.Notes)
        Lines.append(Note);
    for (const TDayReconciliation &Day : Run.Days) {
        QStringList Counts;
        for (const TMatchKind Kind : Kinds)
            Counts.append(u"%1 %2"_s.arg(MatchKindText(Kind)).arg(Day.Count(Kind)));
        // Changed is tested first, so a day without changes reads "bez zmian" even when Applied is
        // set.
        const QString State = !Day.Changed() ? u"bez zmian"_s : Day.Applied ? u"uzgodniony"_s : u"do zmiany"_s;
        Lines.append(u"Dzień %1 (%2): %3."_s.arg(DayText(Day.Day), State, Counts.join(u", "_s)));
        // One arg call fills the five places at once, so a "%1" inside an artist or title is not
        // taken for a placeholder.
        for (const TDifference &D : DayDifferences(Day))
            Lines.append(u"  %1  plan %2  emisja %3  %4 - %5"_s.arg(
                MatchKindText(D.Kind).leftJustified(23), D.Planned.isEmpty() ? u"--:--:--"_s : D.Planned,
                D.Aired.isEmpty() ? u"--:--:--"_s : D.Aired, D.Artist, D.Title));
    }
    if (Run.Refusals.isEmpty() && !Run.Changed())
        Lines.append(u"Nic do zrobienia: dni zgadzają się z dziennikiem emisji."_s);
    return Lines;
}

QJsonObject ReconcileReportJson(const TReconcileRun &Run)
{
    QJsonArray Days;
    for (const TDayReconciliation &Day : Run.Days) {
        QJsonObject Counts;
        for (const TMatchKind Kind : Kinds)
            Counts.insert(MatchKindKey(Kind), Day.Count(Kind));
        QJsonArray Differences;
        for (const TDifference &D : DayDifferences(Day)) {
            QJsonObject Item{{u"kind"_s, MatchKindKey(D.Kind)},
                             {u"artist"_s, D.Artist},
                             {u"title"_s, D.Title},
                             {u"songId"_s, D.SongId}};
            // A missing time leaves its key out instead of writing an empty string.
            if (!D.Planned.isEmpty())
                Item.insert(u"planned"_s, D.Planned);
            if (!D.Aired.isEmpty())
                Item.insert(u"aired"_s, D.Aired);
            Differences.append(Item);
        }
        Days.append(QJsonObject{{u"date"_s, DayText(Day.Day)},
                                {u"counts"_s, Counts},
                                {u"changed"_s, Day.Changed()},
                                {u"applied"_s, Day.Applied},
                                {u"differences"_s, Differences}});
    }
    return {{u"days"_s, Days},
            {u"refused"_s, QJsonArray::fromStringList(Run.Refusals)},
            {u"notes"_s, QJsonArray::fromStringList(Run.Notes)},
            {u"changed"_s, Run.Changed()}};
}
