#pragma once

#include "core/uArUtils.h"

#include <QString>
#include <initializer_list>

// Program-wide settings that are not scheduling rules, kept in "konfig.dat" in the program
// folder. The values are plain globals read and written on the main thread only.

// Members of TRandMethods by their bit number in the stored byte.
enum TRandMethod : quint8 { rmMethodA = 1, rmMethodB = 2, rmByOldestPlay = 3 };

// A set of TRandMethod kept as one byte; bits 0 and 4..7 carry no meaning but are kept as read.
class TRandMethods
{
public:
    constexpr TRandMethods() = default;
    constexpr TRandMethods(std::initializer_list<TRandMethod> Methods)
    {
        for (TRandMethod M : Methods)
            FBits |= quint8(1u << M);
    }
    static constexpr TRandMethods FromByte(quint8 Bits)
    {
        TRandMethods R;
        R.FBits = Bits;
        return R;
    }
    constexpr quint8 ToByte() const { return FBits; }
    constexpr bool Contains(TRandMethod M) const { return FBits & (1u << M); }
    constexpr bool HasBit(int Bit) const { return Bit >= 0 && Bit < 8 && (FBits & (1u << Bit)); }
    constexpr void Include(TRandMethod M) { FBits |= quint8(1u << M); }
    constexpr void Exclude(TRandMethod M) { FBits &= quint8(~(1u << M)); }
    constexpr void IncludeBit(int Bit)
    {
        if (Bit >= 0 && Bit < 8)
            FBits |= quint8(1u << Bit);
    }
    friend constexpr bool operator==(TRandMethods A, TRandMethods B) { return A.FBits == B.FBits; }

private:
    quint8 FBits = 0;
};

// What generation does when no song fits a position.
enum TRandErrorAction : quint8 {
    reStop = 0,     // "Zatrzymaj"
    reContinue = 1, // "Idź dalej i pozwalaj uzupełnić ręcznie"
    reAsk = 2       // "Zapytaj"
};

extern QString ClocksFolder;
extern QString PlaylistsFolder;
extern QString ZaiksReportsFolder;
extern TRandMethods RandMethod;
extern int MarginDays;
extern bool MixShortTimeFormat;
extern TRandErrorAction RandErrorAction;

inline constexpr int DefaultMarginDays = 3;

// Puts every setting back to its value for a missing "konfig.dat" and a missing registry key
// (folders empty until LoadSettings fills them).
void ResetSettings();
// "konfig.dat" when it exists, otherwise the two folders from the registry.
void LoadSettings();
void ReadSettingsFile(const QString &FileName);
void ReadRegistryPaths();
// Writes "konfig.dat"; a failure is logged and shown to the user, and false is returned.
bool SaveSettings();
// The content SaveSettings writes (CR LF lines, not yet encoded).
QString SettingsFileText();
QString SettingsFileName();

TRandMethods ParseRandMethod(const QString &Text);
QString RandMethodToText(TRandMethods Methods); // digits of the set bits 1..3: "1", "13", "123"
TRandErrorAction ParseRandErrorAction(const QString &Text);
