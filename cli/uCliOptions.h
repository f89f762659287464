#pragma once

#include "core/uTDateTime.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// Takes a command's own options out of its arguments ("--name value" or "--name=value");
// anything malformed is an ECliUsage with a Polish text. Call Finish last, so that a leftover
// argument is refused rather than silently ignored.
class TCliOptions
{
public:
    explicit TCliOptions(QStringList Args) : FArgs(std::move(Args)) {}

    std::optional<QString> Value(const QString &Name);
    bool Flag(const QString &Name);
    int Int(const QString &Name, int Default, int Min, int Max);
    std::optional<quint32> Seed(const QString &Name);
    // "YYYY-MM-DD"; nothing when the option is absent.
    std::optional<QDate> Date(const QString &Name);
    // One of Choices; Default when absent.
    QString Choice(const QString &Name, const QStringList &Choices, const QString &Default);
    void Finish() const;
    // Instead of Finish, for commands that take plain arguments (paths): what is left, with
    // anything that looks like an option refused.
    QStringList Positionals() const;

private:
    QStringList FArgs;
};

// A day as the commands write it, the form their options take: "YYYY-MM-DD".
QString CliDateText(TDateTime Day);
