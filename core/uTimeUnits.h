#pragma once

// Lengths of a day and its parts. Times of day travel as milliseconds since midnight, broadcast
// and clock times as seconds, and TDateTime holds the time of day as a fraction of a day: these
// are the factors between them. Integers, so a division by them is exact where both sides are
// whole numbers; divide a double by them where a fraction of a day is meant.
inline constexpr int MsPerSecond = 1000;
inline constexpr int MsPerMinute = 60 * MsPerSecond;
inline constexpr int MsPerHour = 60 * MsPerMinute;
inline constexpr int SecondsPerHour = 60 * 60;
inline constexpr int MinutesPerDay = 24 * 60;
inline constexpr int SecondsPerDay = 24 * SecondsPerHour;
inline constexpr int MsPerDay = 24 * MsPerHour;
