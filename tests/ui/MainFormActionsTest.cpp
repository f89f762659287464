/*
 * Tests the main window against day files that the tests write themselves, with no library and no
 * database server. The fixture builds the window over an empty start-up sequence, and its Write
 * helpers put a pending list, a history or a clock plan on a date relative to Today. A test writes
 * its files first and then calls ShowDay, which picks the view from what it finds for that date.
 * The checks then read the window's QActions by object name, the list shown, or what an action
 * handed on to an editor, a player or a printer.
 */
#include "ModalAnswerer.h"
#include "TestEnv.h"

#include "clocks/uClockModel.h"
#include "core/uAppConfig.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uResultModel.h"
#include "ui/core/uPrintList.h"
#include "ui/playlists/uResultForm.h"
#include "ui/uMainForm.h"
#include "ui/uMainFormHooks.h"
#include "ui/uWindowRegistry.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// A playlist of three blank positions of 20 minutes from midnight: no library needed.
std::vector<std::unique_ptr<TResultSongData>> ThreeRows()
{
    // The rows are owned through unique_ptr, so a caller either moves them into a model or keeps
    // the vector alive while it uses plain pointers to them.
    std::vector<std::unique_ptr<TResultSongData>> Rows;
    for (int I = 0; I < 3; ++I) {
        auto Row = std::make_unique<TResultSongData>();
        Row->Blank = true;
        Row->Title = u"Pozycja %1"_s.arg(I + 1);
        Row->SetPlayTime(20 * 60000);
        // Copied from PlayTime, so it has to come after SetPlayTime; both lengths of a row are
        // then the same.
        Row->DbTime = Row->PlayTime;
        // Start in milliseconds from midnight: row 0 gives 0, row 1 gives 1200000 (00:20) and row
        // 2 gives 2400000 (00:40). Each start is the end of the row before, so the list has no
        // gaps.
        Row->Hour = I * 20 * 60000;
        Rows.push_back(std::move(Row));
    }
    return Rows;
}

} // namespace

// The window over start-up without modules: its pages and actions by the day files alone.
class MainFormActionsTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        Today = QDate::currentDate();
        // A single start-up step whose two callbacks do nothing, which is enough for the window to
        // count as initialized.
        Form = std::make_unique<TMainForm>(TModuleSequence({{ssOptions, [] {}, [] {}}}, {}));
        // Set before FormActivate, so that errors reported during start-up land in Errors as well.
        Form->SetErrorDialog([this](const QString &Text) { Errors << Text; });
        Form->FormActivate();
        ASSERT_TRUE(Form->Initialized());
    }
    void TearDown() override
    {
        // The window is destroyed here and not with the fixture's members: Errors is declared
        // after Form and would be destroyed first, while the error callback still refers to it.
        Form.reset();
        FlushLog();
        TTestEnv::TearDown();
    }

    // Saves the three rows as the Current file of the date, which ShowDay presents as a pending
    // day. The ASSERT ends only this helper when it fails, not the test that called it.
    void WritePending(const QDate &Date)
    {
        TResultModel Model;
        for (auto &Row : ThreeRows())
            Model.AppendRow(std::move(Row));
        ASSERT_TRUE(Model.SaveCurrentFile(DayFileName(TDayFileKind::Current, EncodeDate(Date)), true));
    }
    void WriteHistory(const QDate &Date)
    {
        // Rows must outlive the save, because List holds only plain pointers into it.
        const auto Rows = ThreeRows();
        QList<const TResultSongData *> List;
        for (const auto &Row : Rows)
            List << Row.get();
        ASSERT_TRUE(SaveHistoryFile(List, true, EncodeDate(Date), nullptr));
    }
    void WritePlan(const QDate &Date)
    {
        // The clock gets a name and no positions; the plan file alone makes the date a Future day.
        TClockModel Clock;
        Clock.SetName(u"Plan"_s);
        ASSERT_TRUE(Clock.SaveClock(DayFileName(TDayFileKind::Plan, EncodeDate(Date)), true));
    }
    // Searches the window's whole object tree and gives null for an unknown name, so tests that go
    // through many names assert the result first.
    QAction *Action(const QString &Name) const { return Form->findChild<QAction *>(Name); }

    QDate Today;
    std::unique_ptr<TMainForm> Form;
    QStringList Errors;
};

// Every action's visibility and enabling on each page, as the window shows them.
TEST_F(MainFormActionsTest, ActionsFollowThePageShown)
{
    // One date for each view: tomorrow is history, the day after is pending, the third has a plan,
    // and today stays without a file and shows the empty page.
    WriteHistory(Today.addDays(1));
    WritePending(Today.addDays(2));
    WritePlan(Today.addDays(3));

    // A case lists an action only where its state matters; actions left out of a page's list are
    // not checked there.
    struct TCase
    {
        const char *Action;
        bool Visible;
        bool Enabled;
    };
    struct TPage
    {
        int Offset;
        TDayView View;
        const char *Page;
        // May be empty, when the page is checked just as ShowDay leaves it.
        std::function<void(TMainForm &)> Select;
        std::vector<TCase> Cases;
    };
    // The middle one of three lines, so that moving up and moving down are both possible.
    const auto FocusSecond = [](TMainForm &F) { F.ResultForm()->RevealLine(1); };
    // Sets focus and selection in the model directly, so the view has to be refreshed to follow.
    const auto SelectTwo = [](TMainForm &F) {
        F.Day().Playlist().SetFocusedLine(0);
        F.Day().Playlist().SetSelectedLines({0, 2});
        F.ResultForm()->Refresh();
    };
    const auto FocusFirst = [](TMainForm &F) { F.ResultForm()->RevealLine(0); };
    const std::vector<TPage> Pages = {
        {0,
         TDayView::Empty,
         "tsEmpty",
         {},
         {{"acnGenerate", false, false},
          {"acnAccept", false, false},
          {"acnRestoreClock", false, false},
          {"acnRestoreHistory", true, false},
          {"acnChangeClock", false, false},
          {"acnSaveClock", false, false},
          {"acnMoveUp", false, false},
          {"acnDelete", false, false},
          {"acnAdd", false, false},
          {"acnAddSong", false, false},
          {"acnSwap", false, false},
          {"acnStatistics", false, false},
          {"acnSaveToTxt", false, false},
          {"acnSaveToMixFile", false, false},
          {"acnSaveToMixFromDays", true, true},
          {"acnSaveToMIXByRange", true, true},
          {"acnPrint", false, false},
          {"acnClearHistory", true, true}}},
        {1,
         TDayView::History,
         "tsHistory",
         {},
         {{"acnGenerate", false, false},
          {"acnAccept", false, false},
          {"acnRestoreClock", false, false},
          {"acnRestoreHistory", true, true},
          {"acnMoveUp", false, false},
          {"acnAddSong", false, false},
          {"acnSaveToTxt", false, false},
          {"acnPrint", true, true},
          {"acnClearHistory", true, false},
          {"acnSaveToMixFromDays", true, true}}},
        {2,
         TDayView::Pending,
         "tsPending",
         FocusSecond,
         {{"acnGenerate", false, false},
          {"acnChangeClock", false, false},
          {"acnAccept", true, true},
          {"acnRestoreClock", true, true},
          {"acnRestoreHistory", true, false},
          {"acnMoveUp", true, true},
          {"acnMoveDown", true, true},
          {"acnDelete", true, true},
          {"acnAdd", false, false},
          {"acnAddSong", true, true},
          {"acnInsertSong", true, true},
          {"acnFillSong", true, true},
          {"acnSwap", true, false},
          {"acnSaveToTxt", true, true},
          {"acnSaveToSimian", true, true},
          {"acnSaveToMixFile", true, true},
          {"acnSaveSelectedToMix", true, true},
          {"acnPrint", true, true},
          {"acnSaveClock", false, false},
          {"acnClearHistory", true, false}}},
        {2, TDayView::Pending, "tsPending", FocusFirst, {{"acnMoveUp", true, false}, {"acnMoveDown", true, true}}},
        {2,
         TDayView::Pending,
         "tsPending",
         SelectTwo,
         {{"acnSwap", true, true},
          {"acnMoveUp", true, false},
          {"acnDelete", true, false},
          {"acnFillSong", true, false}}},
        {3,
         TDayView::Future,
         "tsFuture",
         {},
         {{"acnGenerate", true, true},
          {"acnChangeClock", true, true},
          {"acnSaveClock", true, true},
          {"acnRestoreClock", true, true},
          {"acnAccept", false, false},
          {"acnAdd", false, false},
          {"acnAddSong", false, false},
          {"acnSwap", false, false},
          {"acnPrint", false, false},
          {"acnSaveToTxt", false, false},
          {"acnClearHistory", true, false},
          // The read-only clock list offers no editing of its own.
          {"acnMoveUp", true, false},
          {"acnDelete", true, false}}},
    };
    for (const TPage &Page : Pages) {
        Form->ShowDay(Today.addDays(Page.Offset), true);
        if (Page.Select)
            Page.Select(*Form);
        // Brings the actions up to date after the selection above, without waiting for the idle
        // update.
        Form->UpdateActions();
        // Fatal, because on a wrong view every action check below would fail too and bury the
        // cause.
        ASSERT_EQ(Form->View(), Page.View) << Page.Page;
        EXPECT_EQ(Form->Pages()->currentWidget()->objectName(), QString::fromLatin1(Page.Page));
        for (const TCase &C : Page.Cases) {
            QAction *A = Action(QString::fromLatin1(C.Action));
            ASSERT_NE(A, nullptr) << C.Action;
            EXPECT_EQ(A->isVisible(), C.Visible) << Page.Page << " " << C.Action;
            EXPECT_EQ(A->isEnabled(), C.Enabled) << Page.Page << " " << C.Action;
        }
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
}

// A line the window focuses itself (the MIX export's overrun, the picture of a day) takes the
// main window's actions along at once, not only at the next idle update: an edit triggered
// right after it must not see the enabling and captions of the line focused before.
TEST_F(MainFormActionsTest, ActionsFollowALineTheWindowReveals)
{
    WritePending(Today.addDays(1));
    Form->ShowDay(Today.addDays(1), true);
    // Changed in the loaded model only, after ShowDay; the file on disk still holds an ordinary
    // row.
    Form->Day().Playlist().Line(2)->Empty = true;
    const struct
    {
        int Line;
        const char16_t *Fill;
        bool MoveDown;
    } Cases[] = {{2, u"Uzupełnij utwór", false}, {0, u"Wymień utwór", true}, {2, u"Uzupełnij utwór", false}};
    for (const auto &C : Cases) {
        // No UpdateActions call follows, unlike in the table test: it would hide a reveal that
        // fails to update the actions.
        Form->ResultForm()->RevealLine(C.Line);
        EXPECT_EQ(Action(u"acnFillSong"_s)->text(), QString::fromUtf16(C.Fill)) << C.Line;
        EXPECT_EQ(Action(u"acnMoveDown"_s)->isEnabled(), C.MoveDown) << C.Line;
    }
}

// One action steps back from either page and is named for what it does there: a pending list
// returns to its clock, a plan is cleared. The caption and tooltip of acnAdd are set even though
// the table above expects that action hidden on both pages.
TEST_F(MainFormActionsTest, StepBackCaptionAndAddCaptionFollowThePage)
{
    WritePending(Today.addDays(1));
    WritePlan(Today.addDays(2));
    const struct
    {
        int Offset;
        const char16_t *StepBack;
        const char16_t *Add;
    } Cases[] = {{1, u"Przywróć zegar", u"Dodaj utwór"}, {2, u"Wyczyść", u"Dodaj kategorię/audycję"}};
    for (const auto &C : Cases) {
        Form->ShowDay(Today.addDays(C.Offset), true);
        EXPECT_EQ(Action(u"acnRestoreClock"_s)->text(), QString::fromUtf16(C.StepBack));
        EXPECT_EQ(Action(u"acnAdd"_s)->text(), QString::fromUtf16(C.Add));
        EXPECT_EQ(Action(u"acnAdd"_s)->toolTip(), QString::fromUtf16(C.Add));
    }
}

// A day with both a history and a current file is history; the previous day stops at the
// program's start day.
TEST_F(MainFormActionsTest, HistoryWinsAndNavigationStopsAtTheStartDay)
{
    WriteHistory(Today);
    // Written after the history, so the view cannot be explained by the newer file winning.
    WritePending(Today);
    Form->ShowDay(Today, true);
    EXPECT_EQ(Form->View(), TDayView::History);

    // Without time restrictions the start day is day 0: going back works.
    Action(u"acnPrevDay"_s)->trigger();
    EXPECT_EQ(Form->ShownDate(), Today.addDays(-1));
    // Two steps from yesterday: the first returns to today, the second reaches tomorrow, which has
    // no file and therefore shows the empty page.
    Action(u"acnNextDay"_s)->trigger();
    Action(u"acnNextDay"_s)->trigger();
    EXPECT_EQ(Form->ShownDate(), Today.addDays(1));
    EXPECT_EQ(Form->View(), TDayView::Empty);
}

// Menu entries of other areas' windows are present and stay disabled until a window is
// registered under their name.
TEST_F(MainFormActionsTest, WindowEntriesAreEnabledOnlyWithARegisteredWindow)
{
    for (const QString &Name : {u"acnSongsView"_s, u"acnTimeRanges"_s, u"acnSettings"_s, u"acnClockPackages"_s}) {
        QAction *A = Action(Name);
        ASSERT_NE(A, nullptr) << Name.toStdString();
        // The expected value is read from the registry, so the check holds whichever windows are
        // registered when the test runs.
        EXPECT_EQ(A->isEnabled(), bool(WindowOpener(Name))) << Name.toStdString();
    }
    EXPECT_EQ(Action(u"acnSongsView"_s)->shortcut(), QKeySequence(u"Ctrl+U"_s));
    // An area that registers under a name the window does not use leaves its entry dead.
    for (const QString &Name : RegisteredWindowNames())
        EXPECT_NE(Action(Name), nullptr) << Name.toStdString();

    QWidget *OpenedOver = nullptr;
    RegisterWindow(u"acnDatFiles"_s, [&OpenedOver](QWidget *Parent) { OpenedOver = Parent; });
    // Works out the enabling again now that the name has an opener; the assertion comes before
    // trigger(), which does nothing on a disabled action.
    Form->UpdateActions();
    ASSERT_TRUE(Action(u"acnDatFiles"_s)->isEnabled());
    Action(u"acnDatFiles"_s)->trigger();
    EXPECT_EQ(OpenedOver, Form.get());
}

// "Otwórz" on the empty page's clock list: the current clock file goes to the modal editor and
// the list is read again afterwards; entries that are no file cannot be opened.
TEST_F(MainFormActionsTest, OpensAListedClockInTheEditorAndReadsTheListAgain)
{
    // The folder and the clock editor are settings from outside the fixture, so both are
    // remembered here and put back in the last lines of the test.
    const QString SavedFolder = ClocksFolder;
    // The trailing slash is needed, since the file name is appended directly.
    ClocksFolder = Home() + u"/Zegary/"_s;
    QDir().mkpath(ClocksFolder);
    const QString Path = ClocksFolder + u"Poranek.ctm"_s;
    TClockModel Clock;
    Clock.SetName(u"Poranek"_s);
    ASSERT_TRUE(Clock.SaveClock(Path, true));
    const TClockFileEditor Installed = ClockFileEditor();
    QStringList Opened;
    // Edits the file before it returns, as a modal editor would, so the window finds the new name
    // when it reads the list again.
    SetClockFileEditor([&Opened](QWidget *, const QString &File) {
        Opened << File;
        // The editor renames the clock; the list must show the new name.
        TClockModel Edited;
        Edited.LoadClock(File);
        Edited.SetName(u"Poranek weekendowy"_s);
        (void)Edited.SaveClock(File, true);
    });
    Form->ShowDay(Today.addDays(1), true);
    ASSERT_EQ(Form->View(), TDayView::Empty);

    // Collects every entry that can be opened while walking the list, so the comparison proves
    // both that the clock file is accepted and that no other entry is.
    QStringList Enabled;
    for (int I = 0; I < Form->lbClocks->count(); ++I) {
        Form->lbClocks->setCurrentRow(I);
        if (Form->acnOpenListedClock->isEnabled())
            Enabled << Form->lbClocks->currentItem()->text();
    }
    EXPECT_EQ(Enabled, QStringList{u"Poranek"_s});

    // The walk above left the last row current. value(0) gives null instead of failing when no
    // entry matches.
    Form->lbClocks->setCurrentItem(Form->lbClocks->findItems(u"Poranek"_s, Qt::MatchExactly).value(0));
    // The fixture never shows the window, and a shortcut needs an active one to receive its key.
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->lbClocks->setFocus();
    QTest::keyClick(Form->lbClocks, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(Opened.size(), 1);
    // Canonical paths compare the file itself, whatever way the folder was spelled.
    EXPECT_EQ(QFileInfo(Opened.first()).canonicalFilePath(), QFileInfo(Path).canonicalFilePath());
    EXPECT_EQ(Form->View(), TDayView::Empty);
    ASSERT_NE(Form->lbClocks->currentItem(), nullptr);
    // The file is still Poranek.ctm, so the new text shows that the list takes its names from
    // inside the clock files, and that the same entry is current again after the reload.
    EXPECT_EQ(Form->lbClocks->currentItem()->text(), u"Poranek weekendowy"_s);
    SetClockFileEditor(Installed);
    ClocksFolder = SavedFolder;
}

// "&Graj" hands the focused song's audio file to the configured player as one argument.
TEST_F(MainFormActionsTest, PlayStartsTheConfiguredPlayerWithTheSongsFile)
{
    const QString Folder = Home() + u"/muzyka/"_s;
    const QString Copy = Home() + u"/zagrane.mp3"_s;
    WriteFileBytes(Folder + u"lato.mp3"_s, "ID3");
    // The "player" copies the file it is given, so the test sees what it was handed.
    WriteFileBytes(HomeFile(u"odtwarzacz.dat"_s), ToCp1250(u"/bin/cp\r\n%s "_s + Copy + u"\r\n"_s));
    // The saved rows name no audio file, so the path and file name are set on the loaded row,
    // before RevealLine makes it the focused one.
    WritePending(Today.addDays(1));
    Form->ShowDay(Today.addDays(1), true);
    TResultSongData *Row = Form->Day().Playlist().Line(1);
    Row->Path = Folder;
    Row->FileName = u"lato.mp3"_s;
    Form->ResultForm()->RevealLine(1);
    TModalAnswerer Answers;
    ASSERT_TRUE(Form->ResultForm()->acnPlay->isEnabled());
    Form->ResultForm()->acnPlay->trigger();
    // The player runs as a process of its own, so its copy may appear only some time after
    // trigger() returns.
    EXPECT_TRUE(QTest::qWaitFor([&Copy] { return QFileInfo::exists(Copy); }, 5000));
    EXPECT_EQ(ReadFileBytes(Copy), QByteArray("ID3"));
    EXPECT_TRUE(Answers.Seen.isEmpty()) << Answers.Seen.join(u'\n').toStdString();
}

// "Drukuj" on a pending day: the page holds the day, the column header and every row; the same
// drawing goes to a PDF file.
TEST_F(MainFormActionsTest, PrintingAPendingDayToPdfHoldsItsRows)
{
    WritePending(Today.addDays(1));
    Form->ShowDay(Today.addDays(1), true);
    ASSERT_EQ(Form->View(), TDayView::Pending);

    TModalAnswerer Answers;
    // Registered before the trigger, because the preview has to be answered while the action is
    // still running.
    Answers.On([](QDialog *D) { return D->objectName() == u"dlgPrintPreview"_s; }, [](QDialog *D) { D->reject(); });
    Action(u"acnPrintPreview"_s)->trigger();
    EXPECT_TRUE(Answers.Unexpected.isEmpty());
    ASSERT_EQ(Answers.Seen.size(), 1);

    const QString Pdf = HomeFile(u"dzien.pdf"_s);
    QPrinter Printer(QPrinter::HighResolution);
    // Qt writes the PDF itself, so no printer has to be installed.
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Pdf);
    QTreeView *View = Form->ResultForm()->View();
    ASSERT_TRUE(PrintList(Printer, PrintedListOf(*View->model(), *View->header(), u"Play lista na dzień X"_s)));

    const QString PdfToText = QStandardPaths::findExecutable(u"pdftotext"_s);
    // Only the reading back is skipped; the preview and the printing have been checked by now.
    if (PdfToText.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QProcess Extract;
    // The final "-" sends the text to standard output, and -layout keeps the columns of a row on
    // one line.
    Extract.start(PdfToText, {u"-layout"_s, Pdf, u"-"_s});
    ASSERT_TRUE(Extract.waitForFinished(20000));
    const QString Text = QString::fromUtf8(Extract.readAllStandardOutput());
    // The title, two column headers, the first and last rows, and the starts of rows 2 and 3: 20
    // and 40 minutes in milliseconds, printed as 00:20:00.000 and 00:40:00.000.
    for (const QString &Expected : {u"Play lista na dzień X"_s, u"Godzina"_s, u"Kategoria zegara"_s, u"Pozycja 1"_s,
                                    u"Pozycja 3"_s, u"00:20:00.000"_s, u"00:40:00.000"_s})
        EXPECT_TRUE(Text.contains(Expected)) << Expected.toStdString() << "\n" << Text.toStdString();
}
