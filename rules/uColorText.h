#pragma once

#include <QString>

// Colours as the rule files store them: 0x00BBGGRR, or a system colour (high byte 0xFF plus the
// system colour index), or one of the two special values.
using TColor = qint32;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// "clGreen", "clNone", ... for the named colours, otherwise "$" and eight upper-case hex digits.
QString ColorToText(TColor Color);
// Accepts the names (any letter case), "$hex", "0x..." and decimal numbers. Throws EArError
// for any other text.
TColor TextToColor(const QString &Text);
// As TextToColor, false instead of an exception.
bool TryTextToColor(const QString &Text, TColor &Color);
