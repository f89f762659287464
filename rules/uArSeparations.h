#pragma once

#include "rules/uArRestrictions.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

// The separation schedule of rozklad.xml: a song is not played at about the same time of day as
// on the previous days. Used on the main thread only.
class TArSeparations
{
public:
    void Load();
    // Writes rozklad.xml only when modified; the flag stays set when the write fails.
    TSaveResult Save();
    TSaveResult Shutdown() { return Save(); }

    // Days checked back are bounded so a damaged file cannot make every draw walk years of
    // history; the editor offers 1..15.
    static constexpr int MaxBlockDayCount = 366;
    static constexpr int MaxHours = 24;

    bool DefActive() const { return FDefActive; }
    int NoBlockDayCount() const { return FNoBlockDayCount; }
    int BlockDayCount() const { return FBlockDayCount; }
    int Hours() const { return FHours; }
    void SetDefActive(bool Value);
    void SetNoBlockDayCount(int Value) { SetCount(FNoBlockDayCount, Value); }
    void SetBlockDayCount(int Value) { SetCount(FBlockDayCount, std::clamp(Value, 0, MaxBlockDayCount)); }
    void SetHours(int Value) { SetCount(FHours, std::clamp(Value, 0, MaxHours)); }

    // The window around MinuteOfDay, in milliseconds of the day, checked on each previous day:
    // Hours to either side, kept within 00:00 and 23:59:59.999.
    int WindowStartMs(int MinuteOfDay) const;
    int WindowEndMs(int MinuteOfDay) const;

    bool Modified() const { return FModified; }
    void MarkModified() { FModified = true; }

    QStringList FileLines() const;
    static QString FileName();

private:
    void SetCount(int &Field, int Value);

    bool FDefActive = false;
    int FNoBlockDayCount = 1; // kept for the file; no rule reads it
    int FBlockDayCount = 1;
    int FHours = 1;
    bool FModified = false;
    TRuleFileState FFileState;
};

extern std::unique_ptr<TArSeparations> ArSeparations;
