#pragma once

#include <QByteArrayView>

#include <limits>
#include <string_view>

// Reads JSON text in the plain form the server writes straight into values, for replies so large
// that a JSON document of them costs more than everything else done with them. Each step returns
// false when the text is not what it expects; callers then leave the whole reply to the JSON
// parser, so the reader only needs to be right about what it accepts.
class TJsonTextReader
{
public:
    explicit TJsonTextReader(QByteArrayView Text) : FText(Text) {}

    bool AtEnd() const { return FPos == FText.size(); }
    bool Peek(char C) const { return FPos < FText.size() && FText[FPos] == C; }
    bool Skip(char C)
    {
        if (!Peek(C))
            return false;
        ++FPos;
        return true;
    }
    bool Literal(std::string_view Text)
    {
        if (FText.size() - FPos < qsizetype(Text.size()) || std::string_view(FText.data() + FPos, Text.size()) != Text)
            return false;
        FPos += qsizetype(Text.size());
        return true;
    }
    // A JSON integer that fits 64 bits; false for fractions and exponents, which the caller
    // reads as Number or leaves to the parser.
    bool Integer(qint64 &Value);
    // Any JSON number, as the JSON parser reads it (correctly rounded).
    bool Number(double &Value);
    // The end of the number that starts here, and whether it is written as an integer; false
    // when no plain JSON number starts here (leading zeros, "1.", a lone minus, "+1").
    bool NumberText(const char *&Begin, const char *&End, bool &IsInteger);
    // What a JSON value of Value gives for toInt(Default): Default outside the int range.
    static int ToInt(qint64 Value, int Default)
    {
        return Value >= std::numeric_limits<int>::min() && Value <= std::numeric_limits<int>::max() ? int(Value)
                                                                                                    : Default;
    }

protected:
    QByteArrayView FText;
    qsizetype FPos = 0;
};
