/*
 * Reads a command's arguments by using them up: a getter removes the option it finds together with
 * its value, so the remainder is what no getter asked for. Int, Seed, Date and Choice get their
 * text from Value and add their own check. Finish or Positionals therefore has to follow the last
 * getter.
 */
#include "cli/uCliOptions.h"

#include "cli/uCliCommands.h"

using namespace Qt::StringLiterals;

// The first occurrence wins; a repeated option stays in FArgs and is left for Finish to refuse.
std::optional<QString> TCliOptions::Value(const QString &Name)
{
    const QString Prefix = Name + u'=';
    for (qsizetype I = 0; I < FArgs.size(); ++I) {
        const QString &Arg = FArgs.at(I);
        if (Arg.startsWith(Prefix)) {
            // "--name=" gives an empty value, which is not the same as an absent option.
            const QString V = Arg.mid(Prefix.size());
            FArgs.removeAt(I);
            return V;
        }
        if (Arg == Name) {
            if (I + 1 >= FArgs.size())
                throw ECliUsage(u"Opcja %1 wymaga wartości."_s.arg(Name));
            // The next argument is the value even if it starts with dashes.
            const QString V = FArgs.at(I + 1);
            FArgs.remove(I, 2);
            return V;
        }
    }
    return std::nullopt;
}

bool TCliOptions::Flag(const QString &Name)
{
    // Repeats are removed together. "--name=x" does not match and stays behind.
    return FArgs.removeAll(Name) > 0;
}

int TCliOptions::Int(const QString &Name, int Default, int Min, int Max)
{
    const std::optional<QString> Text = Value(Name);
    if (!Text)
        return Default;
    bool Ok = false;
    // Ok is also false for a number too large for int. Default is returned unchecked.
    const int V = Text->toInt(&Ok);
    if (!Ok || V < Min || V > Max)
        throw ECliUsage(u"Opcja %1 wymaga liczby od %2 do %3."_s.arg(Name).arg(Min).arg(Max));
    return V;
}

std::optional<quint32> TCliOptions::Seed(const QString &Name)
{
    const std::optional<QString> Text = Value(Name);
    if (!Text)
        return std::nullopt;
    bool Ok = false;
    const quint32 V = Text->toUInt(&Ok);
    if (!Ok)
        throw ECliUsage(u"Opcja %1 wymaga nieujemnej liczby całkowitej."_s.arg(Name));
    return V;
}

std::optional<QDate> TCliOptions::Date(const QString &Name)
{
    const std::optional<QString> Text = Value(Name);
    if (!Text)
        return std::nullopt;
    // A date that does not exist, such as 2024-02-30, is invalid too.
    const QDate D = QDate::fromString(*Text, u"yyyy-MM-dd"_s);
    if (!D.isValid())
        throw ECliUsage(u"Opcja %1 wymaga daty w postaci RRRR-MM-DD."_s.arg(Name));
    return D;
}

QString TCliOptions::Choice(const QString &Name, const QStringList &Choices, const QString &Default)
{
    const std::optional<QString> Text = Value(Name);
    if (!Text)
        return Default;
    if (!Choices.contains(*Text))
        throw ECliUsage(u"Opcja %1 przyjmuje wartości: %2."_s.arg(Name, Choices.join(u", "_s)));
    return *Text;
}

void TCliOptions::Finish() const
{
    RequireNoArguments(FArgs);
}

// Only a leading "--" marks an option, so "-x" passes as a plain argument.
QStringList TCliOptions::Positionals() const
{
    for (const QString &Arg : FArgs)
        if (Arg.startsWith(u"--"_s))
            throw ECliUsage(u"Nieznany argument: %1"_s.arg(Arg));
    return FArgs;
}

QString CliDateText(TDateTime Day)
{
    return DecodeDate(Day).toString(u"yyyy-MM-dd"_s);
}
