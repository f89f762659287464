/*
 * Generates the playlists of consecutive days and, on request, accepts them, with the questions
 * answered in code instead of by a person. RunGenerate opens one session and uses one
 * TUnattendedGeneration for all the days, going day by day until one fails; the days before it
 * stay done. The dialogs collect messages in a list shared with the loop, which prints them only
 * for a day that failed.
 */
#include "cli/uCliGenerate.h"

#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "playlists/uDayModel.h"
#include "playlists/uResultModel.h"
#include "startup/uModules.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int MaxDays = 3660;

// The generation's questions when nobody watches. The run's answer to an empty draw comes from
// the options, so only the label question is ever asked.
class TUnattendedQuestions : public IGenerationQuestions
{
public:
    TRandErrorAction AskEmptyDraw(const QString &, TRandErrorAction, bool &) override { return reStop; }
    bool AskRestrictedLabel(const QString &) override { return false; }
};

// Messages of the playlist and day code are kept for the error stream; questions get the
// answer the run was started with.
class TUnattendedDialogs : public IDayDialogs
{
public:
    // The list is shared with TUnattendedGeneration, so its owner can read what the dialogs have
    // added.
    TUnattendedDialogs(std::shared_ptr<QStringList> Messages, bool Yes) : FMessages(std::move(Messages)), FYes(Yes) {}

    bool AskYesNo(TDialogKind, const QString &Text) override
    {
        FMessages->append(Text);
        return FYes;
    }
    void ShowMessage(TDialogKind, const QString &Text) override { FMessages->append(Text); }
    std::optional<int> PickSong(const TBaseClockObject *, const TPickPlace &) override { return std::nullopt; }
    // Cancelled whatever FYes says: the run's answer covers yes/no questions only.
    bool AskOkCancel(const QString &Text) override
    {
        FMessages->append(Text);
        return false;
    }
    // Writes no file and returns true for whichever day is given.
    bool ExportDayMix(TResultModel &, TDateTime) override { return true; }

private:
    std::shared_ptr<QStringList> FMessages;
    bool FYes;
};

QString SummaryLine(TDateTime Day, const TDayGenerationResult &R)
{
    QString Line = u"%1: pozycje %2, puste %3, odmowy reguł %4, czas %5 s"_s.arg(CliDateText(Day))
                       .arg(R.Positions)
                       .arg(R.Empty)
                       .arg(R.EmptyDraws)
                       .arg(QString::number(R.Seconds, 'f', 2));
    // The part about rules appears only when something was repaired or left broken, so other days
    // get the short line.
    if (R.Repaired > 0 || !R.BrokenRules.empty())
        Line += u", naprawione reguły %1, nienaprawione %2"_s.arg(R.Repaired).arg(R.BrokenRules.size());
    return Line;
}

int RunGenerate(const QStringList &Args, TCliOutput &Io)
{
    TCliOptions Options(Args);
    const std::optional<QDate> First = Options.Date(u"--date"_s);
    if (!First)
        throw ECliUsage(u"Brak opcji --date RRRR-MM-DD."_s);
    const int Days = Options.Int(u"--days"_s, 1, 1, MaxDays);
    TDayGenerationOptions Day;
    Day.ClockFile = Options.Value(u"--clock"_s).value_or(QString());
    Day.Accept = Options.Flag(u"--accept"_s);
    Day.EmptyDrawAnswer =
        Options.Choice(u"--on-empty"_s, {u"stop"_s, u"continue"_s}, u"stop"_s) == u"continue"_s ? reContinue : reStop;
    const std::optional<quint32> Seed = Options.Seed(u"--seed"_s);
    Options.Finish();

    TCliSession Session(Io);
    // Acceptance was asked for: its questions (an incomplete day) are answered yes.
    TUnattendedGeneration Unattended(Day.Accept);
    for (int I = 0; I < Days; ++I) {
        const TDateTime Date = EncodeDate(First->addDays(I));
        // A run that was stopped is repeated as it was given: the days it accepted are done,
        // and a day it was accepting is accepted with the playlist it had then.
        if (Day.Accept) {
            // Three outcomes: true means the day is already accepted and is skipped; false with an
            // error ends the run; false without one means the day still has to be generated.
            QString Error;
            if (CompleteAcceptedDay(Date, &Error)) {
                Io.Out << u"%1: zatwierdzony wcześniej\n"_s.arg(CliDateText(Date)) << Qt::flush;
                continue;
            }
            if (!Error.isEmpty()) {
                Io.Err << u"%1: %2\n"_s.arg(CliDateText(Date), Error);
                return ceFailure;
            }
        }
        // Each day gets a seed of its own: with --seed 5 the third day (I = 2) uses 7, so
        // generating that day alone takes --seed 7. The sum is unsigned and wraps to 0 after
        // 4294967295.
        if (Seed)
            Day.Seed = *Seed + quint32(I);
        // Emptied in place, because the dialogs hold the same list; a new list would leave them
        // writing to the old one. Without this a failed day would also show the messages of
        // earlier days.
        Unattended.Messages->clear();
        const TDayGenerationResult R = Unattended.Generation->Run(Date, Day);
        if (!R.Ok) {
            Io.Err << u"%1: %2\n"_s.arg(CliDateText(Date), R.Error);
            for (const QString &Message : std::as_const(*Unattended.Messages))
                Io.Err << u"  "_s << Message << u'\n';
            return ceFailure;
        }
        Io.Out << SummaryLine(Date, R) << u'\n';
        for (const TEmptyPositionReport &Empty : R.EmptyPositions)
            Io.Out << u"  %1 %2: kandydaci %3; %4\n"_s.arg(TextBeforeDot(MsToHHMMSSmmm(Empty.Start)), Empty.Item)
                          .arg(Empty.Candidates)
                          .arg(RefusalSummary(Empty));
        for (const TBrokenRulePosition &Broken : R.BrokenRules)
            Io.Out << u"  "_s << BrokenRuleText(Broken) << u'\n';
        // Flushed after each day, so the finished ones are visible during a long run.
        Io.Out << Qt::flush;
    }
    return Session.Close() ? ceSuccess : ceFailure;
}

} // namespace

// Generation is declared before Messages, so in the initializer list it would be built first and
// pass the dialogs a null pointer. It is therefore made in the body, when the list exists.
TUnattendedGeneration::TUnattendedGeneration(bool AnswerYes) : Messages(std::make_shared<QStringList>())
{
    Generation = std::make_unique<TDayGeneration>(std::make_shared<TUnattendedQuestions>(),
                                                  std::make_shared<TUnattendedDialogs>(Messages, AnswerYes));
    Generation->SetTaskSink(AddGeneralTask);
}

TCliCommand GenerateCommand()
{
    return {u"generate"_s, u"Układa play listy kolejnych dni według zegara dnia i reguł; opcjonalnie je zatwierdza."_s,
            u"  --date RRRR-MM-DD        pierwszy dzień\n"
            u"  --days N                 liczba kolejnych dni (domyślnie 1)\n"
            u"  --clock PLIK             zegar dla dni bez własnego planu\n"
            u"  --accept                 zatwierdza każdy ułożony dzień (historia emisji)\n"
            u"  --on-empty stop|continue gdy żaden utwór nie pasuje: przerwij (domyślnie) lub zostaw pustą pozycję\n"
            u"  --seed S                 ziarno losowania; bez niego losowanie zależy od zegara\n"_s,
            RunGenerate};
}
