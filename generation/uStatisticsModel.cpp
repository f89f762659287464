/*
 * Keeps the chosen songs or artists with their plays as chart points for one period. Choosing a
 * mode, a date or a move goes through SetPeriod, which aligns the bounds and reloads; Reload has
 * the shared history load the period first, then LoadPoints turns each shown entry's play texts
 * into points. A period must be set before anything is loaded, and FStart at 0 means there is
 * none.
 */
#include "generation/uStatisticsModel.h"

#include "core/uTimeUnits.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double OneMinute = 1.0 / MinutesPerDay;

QLocale ViewLocale()
{
    return QLocale(QLocale::Polish, QLocale::Poland);
}

} // namespace

bool ParsePlayMomentText(const QString &Text, QDateTime &Moment)
{
    Moment = QDateTime::fromString(Text, u"dd.MM.yyyy HH:mm:ss"_s);
    // A text without a time fails the first format and is read as midnight, so such a play is
    // drawn at hour 0.
    if (!Moment.isValid())
        Moment = QDateTime(QDate::fromString(Text, u"dd.MM.yyyy"_s), QTime(0, 0));
    return Moment.isValid();
}

TStatisticsModel::TStatisticsModel(std::shared_ptr<THistoryStats> Stats)
    : FStats(Stats ? std::move(Stats) : std::make_shared<THistoryStats>())
{}

const QList<quint32> &TStatisticsModel::Palette()
{
    static const QList<quint32> Colors = {0x008000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x000080, 0xC0C0C0, 0xC0DCC0,
                                          0x800000, 0x008080, 0x800080, 0xFF0000, 0x808080, 0xFF00FF, 0xFFFFFF,
                                          0x0000FF, 0x808080, 0xF0CAA6, 0x808000, 0xC0C0C0, 0x000000, 0x000000};
    return Colors;
}

void TStatisticsModel::SetMode(TMode Mode)
{
    FMode = Mode;
    // The old start picks the new period: going from a month to weeks shows the week that holds
    // the 1st.
    if (HasPeriod())
        SetPeriod(FStart);
}

void TStatisticsModel::SetPeriod(TDateTime Date)
{
    const QDate Day = DecodeDate(Date);
    QDate First;
    if (FMode == TMode::Months) {
        First = QDate(Day.year(), Day.month(), 1);
        FStart = EncodeDate(First);
        // The end is 23:59 on the month's last day, so AxisLabels, which includes the end's day,
        // stops there.
        FEnd = EncodeDate(First.addMonths(1)) - OneMinute;
    } else {
        // Qt numbers Monday 1 to Sunday 7, so a Wednesday (3) goes back two days.
        First = Day.addDays(1 - Day.dayOfWeek());
        FStart = EncodeDate(First);
        // Eight days less a minute ends on the next Monday at 23:59. Move steps by 7, so that
        // Monday is also the first day of the next week.
        FEnd = FStart + 8 - OneMinute;
    }
    Reload();
}

void TStatisticsModel::Move(int Direction)
{
    const QDate Start = DecodeDate(FStart);
    SetPeriod(EncodeDate(FMode == TMode::Months ? Start.addMonths(Direction) : Start.addDays(7 * Direction)));
}

QString TStatisticsModel::PeriodText() const
{
    const QDate Start = DecodeDate(FStart);
    if (FMode == TMode::Months)
        return u"%1 %2"_s.arg(ViewLocale().standaloneMonthName(Start.month(), QLocale::LongFormat)).arg(Start.year());
    const QString Format = ViewLocale().dateFormat(QLocale::ShortFormat);
    return u"%1 - %2"_s.arg(Start.toString(Format), DecodeDate(FEnd).toString(Format));
}

QStringList TStatisticsModel::AxisLabels() const
{
    QStringList Labels;
    const QString Format = ViewLocale().dateFormat(QLocale::ShortFormat);
    const QDate Last = DecodeDate(FEnd);
    for (QDate D = DecodeDate(FStart); D <= Last; D = D.addDays(1))
        Labels.append(FMode == TMode::Months ? QString::number(D.day()) : D.toString(Format));
    return Labels;
}

bool TStatisticsModel::ShowList(const QList<TStatEntry> &Entries, bool Reset)
{
    if (Reset) {
        // Only ids and alias flags are compared, so a changed name alone doesn't replace the list.
        bool Same = Entries.size() == FItems.size();
        for (qsizetype I = 0; Same && I < Entries.size(); ++I)
            Same = Entries[I].Id == FItems[I].Id && Entries[I].Alias == FItems[I].Alias;
        if (Same)
            return false;
        FItems.clear();
        // Colours start again from the first one; without Reset they go on from the last one used
        // and wrap round at the palette's end.
        FPaletteIndex = -1;
    }
    for (const TStatEntry &Entry : Entries) {
        FPaletteIndex = (FPaletteIndex + 1) % int(Palette().size());
        TStatItem Item;
        Item.Id = Entry.Id;
        Item.Name = Entry.Text;
        Item.Alias = Entry.Alias;
        Item.Color = Palette().at(FPaletteIndex);
        FItems.append(Item);
    }
    if (Reset)
        Reload();
    return true;
}

void TStatisticsModel::SetShown(int Index, bool Shown)
{
    if (Index < 0 || Index >= FItems.size())
        return;
    FItems[Index].Shown = Shown;
    // Reload skips hidden entries, so their points may belong to an earlier period and are read
    // again when shown.
    if (Shown && HasPeriod())
        LoadPoints(FItems[Index]);
}

void TStatisticsModel::Reload()
{
    if (!HasPeriod())
        return;
    FStats->LoadPeriod(FStart, FEnd);
    for (TStatItem &Item : FItems)
        if (Item.Shown)
            LoadPoints(Item);
}

void TStatisticsModel::LoadPoints(TStatItem &Item)
{
    Item.Points.clear();
    QStringList Moments;
    if (FKind == TKind::Songs)
        FStats->SongPlayTimes(Item.Id, Moments);
    else
        FStats->ArtistPlayTimes(Item.Id, Moments);
    const QDate First = DecodeDate(FStart);
    for (const QString &Text : std::as_const(Moments)) {
        QDateTime Moment;
        if (!ParsePlayMomentText(Text, Moment))
            continue;
        // A play at 14:30 on the period's third day becomes (2, 14.5); seconds are dropped.
        Item.Points.append(
            QPointF(double(First.daysTo(Moment.date())), Moment.time().hour() + Moment.time().minute() / 60.0));
    }
    // Counts only the plays whose text could be parsed.
    Item.PlayCount = int(Item.Points.size());
}
