#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Days since 1899-12-30 with the time of day as the fraction: the date-time of every file,
// JSON member and server value. Always local time, no time zone.
using TDateTime = double;

TDateTime EncodeDate(const QDate &Date);
TDateTime EncodeDateTime(const QDateTime &DateTime);
QDate DecodeDate(TDateTime Value);
QDateTime DecodeDateTime(TDateTime Value);
// Time of day of Value in milliseconds since midnight (0..86399999).
int TimeOfDayMs(TDateTime Value);
TDateTime NowDateTime();
