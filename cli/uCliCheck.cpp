/*
 * Runs the rule audit over a range of days and turns the outcome into text or JSON and an exit
 * status. RunCheck reads the options, opens a session and calls AuditDay once per day; PrintDay
 * writes each result at once, while DayJson and FindingJson build objects that are printed
 * together after the last day. Two flags gathered along the way, one for broken rules and one for
 * unchecked days, decide the status.
 */
#include "cli/uCliCheck.h"

#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "generation/uRuleAudit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Names a script can rely on; the Polish texts may be reworded.
QString RuleKey(TRuleKind Kind)
{
    // There is no default, so a compiler can warn about a kind left out here; a value outside the
    // list gives an empty key.
    switch (Kind) {
    case TRuleKind::Conditions: return u"conditions"_s;
    case TRuleKind::Label: return u"label"_s;
    case TRuleKind::TimeRestriction: return u"timeRestriction"_s;
    case TRuleKind::TitleSeparation: return u"titleSeparation"_s;
    case TRuleKind::ArtistSeparation: return u"artistSeparation"_s;
    case TRuleKind::FrequencyGroup: return u"frequencyGroup"_s;
    case TRuleKind::MaximumPlays: return u"maximumPlays"_s;
    case TRuleKind::SameTimeSeparation: return u"sameTimeSeparation"_s;
    case TRuleKind::Length: return u"length"_s;
    case TRuleKind::AlbumSeparation: return u"albumSeparation"_s;
    case TRuleKind::FlowRun: return u"run"_s;
    case TRuleKind::FlowTransition: return u"transition"_s;
    }
    return {};
}

// Starts with its own space, so PrintDay can append it directly; empty when OtherPlayText names no
// second play.
QString OtherText(const TDayAudit &Audit, const TRuleFinding &F)
{
    const QString Other = OtherPlayText(F, Audit.Rows);
    return Other.isEmpty() ? QString() : u" (z %1)"_s.arg(Other);
}

QJsonObject FindingJson(const TDayAudit &Audit, const TRuleFinding &F)
{
    QJsonObject O{{u"row"_s, F.Row},   {u"start"_s, MsToHHMMSSmmm(F.Start)}, {u"songId"_s, F.SongId},
                  {u"song"_s, F.Song}, {u"rule"_s, RuleKey(F.Rule)},         {u"text"_s, F.Text()}};
    // Optional keys are left out rather than written empty, so a reader of the JSON must test for
    // them.
    if (!F.Found.isEmpty())
        O.insert(u"found"_s, F.Found);
    if (!F.Limit.isEmpty())
        O.insert(u"limit"_s, F.Limit);
    // A negative OtherRow means there is no second play; the test also keeps a negative number
    // from being cast to a huge index below.
    if (F.OtherRow >= 0) {
        O.insert(u"otherRow"_s, F.OtherRow);
        O.insert(u"otherStart"_s, MsToHHMMSSmmm(F.OtherStart));
        O.insert(u"otherSong"_s, Audit.Rows.at(size_t(F.OtherRow)).Song);
    }
    return O;
}

QJsonObject DayJson(TDateTime Day, const TDayAudit &Audit)
{
    // An unchecked day has only its date and the error, without a findings array, so it cannot be
    // mistaken for a day with no violations.
    if (!Audit.Ok)
        return QJsonObject{{u"date"_s, CliDateText(Day)}, {u"error"_s, Audit.Error}};
    QJsonArray Findings;
    for (const TRuleFinding &F : Audit.Findings)
        Findings.append(FindingJson(Audit, F));
    return QJsonObject{{u"date"_s, CliDateText(Day)},
                       {u"accepted"_s, Audit.Accepted},
                       {u"positions"_s, int(Audit.Rows.size())},
                       {u"findings"_s, Findings}};
}

void PrintDay(TDateTime Day, const TDayAudit &Audit, TCliOutput &Io)
{
    if (!Audit.Ok) {
        Io.Err << Audit.Error << u'\n';
        return;
    }
    for (const TRuleFinding &F : Audit.Findings)
        Io.Out << u"%1 %2 %3: %4%5"_s.arg(CliDateText(Day), MsToHHMMSSmmm(F.Start), F.Song, F.Text(),
                                          OtherText(Audit, F))
               << u'\n';
    Io.Out << u"%1: %2, pozycje %3, naruszenia reguł %4"_s.arg(CliDateText(Day))
                  .arg(Audit.Accepted ? u"zatwierdzony"_s : u"bieżący"_s)
                  .arg(Audit.Rows.size())
                  .arg(Audit.Findings.size())
           << u'\n';
}

int RunCheck(const QStringList &Args, TCliOutput &Io)
{
    TCliOptions Options(Args);
    const std::optional<QDate> From = Options.Date(u"--date"_s);
    if (!From)
        throw ECliUsage(u"Brak opcji --date RRRR-MM-DD."_s);
    // A single day is a range whose ends are equal; the loop below includes both ends.
    const QDate To = Options.Date(u"--to"_s).value_or(*From);
    if (To < *From)
        throw ECliUsage(u"Data --to jest wcześniejsza niż --date."_s);
    const bool Json = Options.Flag(u"--json"_s);
    Options.Finish();

    // Opened only after the options are read, so a usage error found above is thrown before any
    // session exists.
    TCliSession Session(Io);
    bool Broken = false;
    bool Unchecked = false;
    QJsonArray Days;
    // A day that cannot be checked (no playlist yet, plays the server could not give) is told
    // for that day; the other days of the range are still checked.
    for (QDate Date = *From; Date <= To; Date = Date.addDays(1)) {
        const TDateTime Day = EncodeDate(Date);
        const TDayAudit Audit = AuditDay(Day);
        Broken = Broken || !Audit.Findings.empty();
        Unchecked = Unchecked || !Audit.Ok;
        if (Json)
            Days.append(DayJson(Day, Audit));
        else
            PrintDay(Day, Audit, Io);
    }
    // One document is written for the whole range, so the output stays valid JSON with several
    // days.
    if (Json)
        Io.Out << QString::fromUtf8(QJsonDocument(QJsonObject{{u"days"_s, Days}}).toJson());
    // A broken rule is the answer that matters most; a range that could not be checked in full
    // is never reported clean.
    if (Broken)
        return ceFailure;
    // With three days, one broken, one unchecked and one without findings, the status is 1;
    // without the broken one it is 2.
    return Unchecked ? ceUsage : ceSuccess;
}

} // namespace

TCliCommand CheckCommand()
{
    return {u"check"_s,
            u"Sprawdza play listy dni (bieżące i zatwierdzone) z regułami; kod 1, gdy któraś reguła jest złamana, "
            u"kod 2, gdy któregoś dnia nie można sprawdzić (np. brak play listy)."_s,
            u"  --date RRRR-MM-DD   pierwszy dzień\n"
            u"  --to RRRR-MM-DD     ostatni dzień (domyślnie --date)\n"
            u"  --json              wynik w postaci JSON\n"_s,
            RunCheck};
}
