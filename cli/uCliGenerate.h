#pragma once

#include "cli/uCliCommands.h"
#include "core/uAppConfig.h"
#include "core/uTDateTime.h"

#include <QString>

#include <optional>

// "generate --date YYYY-MM-DD [--days N] [--clock FILE] [--accept] [--on-empty stop|continue]
// [--seed S]": generates (and accepts) day after day, as the main window's "Generuj" and
// "Zatwierdź" do, one summary line per day.
TCliCommand GenerateCommand();

struct TDayGenerationOptions
{
    QString ClockFile; // empty: the day's plan file, the package, the first clock
    bool Accept = false;
    TRandErrorAction OnEmpty = reStop;
    std::optional<quint32> Seed; // with it, day n uses Seed + n
};

struct TDayGenerationResult
{
    bool Ok = false;
    QString Error; // why it failed, Polish
    int Positions = 0;
    int Empty = 0;
    int Refusals = 0; // positions for which the rules left no song
    double Seconds = 0;
};

// One day: its clock, the generation, the day's current file and, when asked, acceptance.
// Needs the running modules (TCliSession).
TDayGenerationResult GenerateDay(TDateTime Day, int DayIndex, const TDayGenerationOptions &Options);
