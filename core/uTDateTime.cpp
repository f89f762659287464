/*
 * Converts between Qt dates and day counts from 1899-12-30, splitting each value into whole days
 * and an unsigned fraction, on either side of the epoch.
 */
#include "core/uTDateTime.h"

#include "core/uTimeUnits.h"

#include <cmath>

namespace {
const QDate Epoch(1899, 12, 30);
constexpr double MsPerDayF = MsPerDay;
} // namespace

TDateTime EncodeDate(const QDate &Date)
{
    return double(Epoch.daysTo(Date));
}

TDateTime EncodeDateTime(const QDateTime &DateTime)
{
    const double Day = EncodeDate(DateTime.date());
    const double Ms = DateTime.time().msecsSinceStartOfDay();
    // Before the epoch the fraction counts forward from the (negative) day, as the format does.
    return Day >= 0 ? Day + Ms / MsPerDayF : Day - Ms / MsPerDayF;
}

QDate DecodeDate(TDateTime Value)
{
    // Truncation goes toward zero: -1.25 gives day -1, 1899-12-29, and TimeOfDayMs reads its 0.25
    // as 06:00.
    return Epoch.addDays(qint64(std::trunc(Value)));
}

int TimeOfDayMs(TDateTime Value)
{
    const double Frac = std::fabs(Value - std::trunc(Value));
    const qint64 Ms = std::llround(Frac * MsPerDayF);
    // Rounding can reach 86400000, which no QTime holds, so the result stops at 23:59:59.999.
    return int(qMin<qint64>(Ms, qint64(MsPerDay) - 1));
}

QDateTime DecodeDateTime(TDateTime Value)
{
    return QDateTime(DecodeDate(Value), QTime::fromMSecsSinceStartOfDay(TimeOfDayMs(Value)));
}

TDateTime NowDateTime()
{
    return EncodeDateTime(QDateTime::currentDateTime());
}
