#pragma once

#include "core/uTDateTime.h"
#include "playlists/uResultSongData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IPlaylistLibrary;
class TTimeProfileData;

// The questions the MIX writer asks when a position's planned length and the recording's real
// length disagree. The playlist window answers with its dialogs, the command line with prompts,
// tests directly. Called on the thread that runs the export.
class IMixExportQuestions
{
public:
    enum class TShortenAnswer { Fade, DontFade, Abort };

    virtual ~IMixExportQuestions() = default;
    // The position is given more time than the recording lasts; true (Yes) goes on.
    virtual bool ConfirmOverrun(const QString &Text) = 0;
    // The song will be cut. DontShowAgain comes in unticked; ticking it stops further asking.
    virtual TShortenAnswer AskShortening(const QString &Text, bool &DontShowAgain) = 0;
    // The export could not be written; Text says why.
    virtual void ShowError(const QString &Text) = 0;
};
using IMixExportQuestionsPtr = std::shared_ptr<IMixExportQuestions>;

// One position handed to the writer. The entries belong to the caller and must outlive the
// export; Reveal brings the entry into view before a question about it is asked.
struct TExportItem
{
    const TResultSongData *Entry = nullptr;
    const TResultSongData *Next = nullptr;
    std::function<void()> Reveal;
};

// Values the playout system derives from an entry and the one after it (milliseconds).
struct TMixTiming
{
    int Shift = 0;
    int Emission = 0;
    bool HasGap = false;
    int Gap = 0;
    int Slot = 0;
    int Planned = 0;
};
TMixTiming MixTiming(const TResultSongData &Entry, const TResultSongData *Next);

// Whole seconds, with "." and three-digit milliseconds only when there is a remainder.
QString MixSecondsText(int Ms);
// A title holding a clock item's lines as comma text becomes the lines, each followed by a
// blank; any other title stays as it is.
QString DecodeMixTitle(const QString &Title);

// Writes the running order of a playlist as a MIX file for the playout system.
//
// The collector is called once per SaveToFile and hands every position to AddItem in playlist
// order. Answers to the shortening question are stored in the song categories (mixCSong), as
// the rest of the program reads them from there. Main thread only.
class TMIXFileExport
{
public:
    using TFilter = std::function<bool(const TResultSongData &Entry, int Emission)>;
    using TCollector = std::function<void(TMIXFileExport &Writer, bool SelectedOnly)>;

    TMIXFileExport(IMixExportQuestionsPtr Questions, bool WarnOverrun, bool AskShortening, TCollector Collector);

    // A position the filter refuses (asked with its emission time) is dropped.
    void AddItem(TExportItem Item, const TFilter &Filter = {});
    // False when a question stopped the export or the file could not be written; then the
    // file on disk is left as it was.
    bool SaveToFile(const QString &FileName, bool SelectedOnly = false);

    bool AskShortening() const { return FAskShortening; }
    void SetAskShortening(bool Value) { FAskShortening = Value; }
    bool WarnOverrun() const { return FWarnOverrun; }
    // The lines of the last SaveToFile that built all its blocks.
    const QStringList &Lines() const { return FLines; }

private:
    QString T(int Ms) const;
    bool WriteItem(const TExportItem &Item);
    bool WriteSong(const TExportItem &Item, const TMixTiming &Timing, const QString &TypeText);
    void WriteBlank(const TResultSongData &Entry, const TMixTiming &Timing, const QString &TypeText);
    bool ConfirmOverrun(const TExportItem &Item, int Difference);
    // Whether the song is to be faded; Stop is set when the user chose to end the export.
    bool AskFade(const TExportItem &Item, int Difference, bool &Stop);
    void WriteCueLines(const TResultSongData &Entry, int Planned, bool Faded);

    IMixExportQuestionsPtr FQuestions;
    bool FWarnOverrun;
    bool FAskShortening;
    bool FShortForm;
    TCollector FCollector;
    std::vector<TExportItem> FItems;
    QStringList FLines;
};

// Texts of the MIX exports that windows and the command line show.
namespace MixTexts {
QString InvalidDayRange();     // "Nieprawidłowy zakres dat."
QString SavedFiles(int Count); // "Zapisane pliki: %d."
QString NoTimeProfiles();      // "Brak zdefiniowanych profili czasowych!"
} // namespace MixTexts

// The folder MIX files go to (the setting, resolved against the program folder).
QString MixFolder();
// MixFolder with the day as eight digits and ".mix".
QString MixDayFileName(TDateTime Day);
// Creates MixFolder with its missing parents when the setting is set; false when it still
// does not exist afterwards.
bool EnsureMixFolder();
// MixFolder with the day as eight digits: the name the save dialog proposes, and the base of
// the files of an export by time profile.
QString MixDayBaseName(TDateTime Day);

// Exports the current playlists of a range of days, one MIX file per day, named by date.
class TPlayListToMIXFile
{
public:
    explicit TPlayListToMIXFile(IMixExportQuestionsPtr Questions, IPlaylistLibrary *Library = nullptr);

    // Stops at the first day without a current playlist or whose export fails; the number of
    // files written.
    int ExportDays(TDateTime First, TDateTime Last);
    bool ExportDay(TDateTime Day);
    bool AskShortening() const { return FAskShortening; }

private:
    IMixExportQuestionsPtr FQuestions;
    IPlaylistLibrary *FLibrary;
    bool FAskShortening = true;
};

// The playlist window's MIX exports over its displayed rows (in order).
class TPlaylistMixExport
{
public:
    explicit TPlaylistMixExport(IMixExportQuestionsPtr Questions) : FQuestions(std::move(Questions)) {}

    // Shows the line of a row before a question is asked about it.
    void SetRevealHook(std::function<void(int Line)> Hook) { FReveal = std::move(Hook); }

    // Selected holds line numbers; they are ignored unless SelectedOnly.
    bool ExportToMix(const QList<const TResultSongData *> &Rows, const QList<int> &Selected, const QString &FileName,
                     bool SelectedOnly);
    // One file per range of the profile: BaseName + suffix + ".mix". Names of the files written.
    QStringList ExportToMixByProfile(const QList<const TResultSongData *> &Rows, const QString &BaseName,
                                     const TTimeProfileData &Profile);

    // Kept from export to export, so "don't ask again" holds until the program ends.
    bool AskShortening() const { return FAskShortening; }
    bool Cancelled() const { return FCancelled; }

private:
    bool Export(const QList<const TResultSongData *> &Rows, const QString &FileName,
                const std::function<bool(int Line)> &Take);

    IMixExportQuestionsPtr FQuestions;
    std::function<void(int Line)> FReveal;
    bool FAskShortening = true;
    bool FCancelled = false;
};

// The indices (into Emissions) of the positions each range of a profile exports, given the
// emission times in playlist order and the range starts (ms after midnight).
std::vector<QList<int>> SplitByProfileRanges(const QList<int> &Emissions, const QList<int> &RangeStarts);
// "" for the first range, otherwise "_hh" or "_hhmm" of the range start.
QString ProfileRangeSuffix(int RangeIndex, int StartMs);
