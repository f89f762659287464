/*
 * Scans JSON numbers straight from the text at the current position and converts them without
 * building a document. Number has NumberText mark out the token and then converts exactly that
 * range, while Integer makes its own single scan. FPos moves only after a conversion has
 * succeeded, so after a false return a caller can try the other method at the same place.
 */
#include "db/uJsonTextReader.h"

#include <charconv>
#include <limits>

bool TJsonTextReader::NumberText(const char *&Begin, const char *&End, bool &IsInteger)
{
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    const char *P = FText.data() + FPos;
    const char *const Stop = FText.data() + FText.size();
    const auto Digit = [&] { return P < Stop && *P >= '0' && *P <= '9'; };
    // Needs at least one digit, which is what refuses "1." and "1e".
    const auto Digits = [&] {
        if (!Digit())
            return false;
        while (Digit())
            ++P;
        return true;
    };
    Begin = P;
    IsInteger = true;
    if (P < Stop && *P == '-')
        ++P;
    // A leading zero stands alone: for "01" the scan stops after the 0, and the check at the end
    // refuses the 1 that follows.
    if (P < Stop && *P == '0')
        ++P;
    else if (!Digits())
        return false;
    if (P < Stop && *P == '.') {
        ++P;
        IsInteger = false;
        if (!Digits())
            return false;
    }
    if (P < Stop && (*P == 'e' || *P == 'E')) {
        ++P;
        IsInteger = false;
        if (P < Stop && (*P == '+' || *P == '-'))
            ++P;
        if (!Digits())
            return false;
    }
    // "01", "1-" or "1e5e" would be a number running on: not plain JSON.
    if (P < Stop && ((*P >= '0' && *P <= '9') || *P == '-' || *P == '+' || *P == '.' || *P == 'e' || *P == 'E'))
        return false;
    End = P;
    return true;
}

bool TJsonTextReader::Integer(qint64 &Value)
{
    // The common case by far is a short integer: read in one pass, without the general checks.
    const char *const Begin = FText.data() + FPos;
    const char *const Stop = FText.data() + FText.size();
    const auto IsDigit = [](char C) { return C >= '0' && C <= '9'; };
    const char *P = Begin;
    const bool Negative = P < Stop && *P == '-';
    if (Negative)
        ++P;
    const char *const Digits = P;
    if (P < Stop && *P == '0')
        ++P;
    else
        while (P < Stop && IsDigit(*P))
            ++P;
    // Nothing read, or more than an integer (a fraction, an exponent, a leading zero).
    if (P == Digits || (P < Stop && (IsDigit(*P) || *P == '.' || *P == 'e' || *P == 'E' || *P == '-' || *P == '+')))
        return false;
    // Eighteen digits reach at most 999999999999999999, well inside qint64, so this loop cannot
    // overflow; longer numbers go to from_chars, which reports overflow.
    if (P - Digits <= 18) {
        qint64 N = 0;
        for (const char *D = Digits; D < P; ++D)
            N = N * 10 + (*D - '0');
        Value = Negative ? -N : N;
    } else {
        const auto [End, Error] = std::from_chars(Begin, P, Value);
        if (Error != std::errc() || End != P)
            return false;
    }
    FPos += P - Begin;
    return true;
}

bool TJsonTextReader::Number(double &Value)
{
    const char *Begin = nullptr, *End = nullptr;
    bool IsInteger = false;
    if (!NumberText(Begin, End, IsInteger))
        return false;
    // A well-formed number outside the range of double, such as 1e999, fails here.
    const auto [Stop, Error] = std::from_chars(Begin, End, Value);
    if (Error != std::errc() || Stop != End)
        return false;
    FPos += End - Begin;
    return true;
}
