#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The separation schedule of rozklad.xml: a song is not played at about the same time of day as
// on the previous days. Used on the main thread only.
class TArSeparations
{
public:
    void Load();
    // Writes rozklad.xml only when modified; clears the modified flag either way.
    bool Save();
    void Shutdown() { Save(); }

    bool DefActive() const { return FDefActive; }
    int NoBlockDayCount() const { return FNoBlockDayCount; }
    int BlockDayCount() const { return FBlockDayCount; }
    int Hours() const { return FHours; }
    void SetDefActive(bool Value);
    void SetNoBlockDayCount(int Value) { SetCount(FNoBlockDayCount, Value); }
    void SetBlockDayCount(int Value) { SetCount(FBlockDayCount, Value); }
    void SetHours(int Value) { SetCount(FHours, Value); }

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
};

extern std::unique_ptr<TArSeparations> ArSeparations;
