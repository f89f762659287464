#pragma once

#include "cli/uCliCommands.h"
#include "generation/uDayGeneration.h"

#include <QStringList>

#include <memory>

// "generate --date YYYY-MM-DD [--days N] [--clock FILE] [--accept] [--on-empty stop|continue]
// [--seed S]": generates (and accepts) day after day, as the main window's "Generuj" and
// "Zatwierdź" do, one summary line per day.
TCliCommand GenerateCommand();

// A day generation nobody watches: no song of a restricted label goes on air, every question
// (such as accepting a day the clock does not fill) gets AnswerYes and the MIX export is
// declined. Messages meant for the user are kept in Messages. Needs the running modules
// (TCliSession).
struct TUnattendedGeneration
{
    explicit TUnattendedGeneration(bool AnswerYes = false);
    std::unique_ptr<TDayGeneration> Generation;
    std::shared_ptr<QStringList> Messages;
};
