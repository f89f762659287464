/*
 * Runs a real main window over recording hooks and checks start-up, failed start-up, closing and
 * day navigation. MakeForm gives the window a module sequence with a single entry; the entry, the
 * hooks and the error dialog all append to one trace, so a test can compare their order. Showing
 * the window and pumping events leads to start-up, closing it to the queue hook, and destroying it
 * to the done routines.
 */
#include "StartupFakes.h"
#include "TestEnv.h"

#include "ui/uMainForm.h"
#include "ui/core/uProgressForm.h"
#include "core/uMsgLog.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>

using namespace Qt::StringLiterals;

class MainFormTest : public TTestEnv
{
protected:
    void TearDown() override
    {
        // The log buffer belongs to the process, so it is emptied before the base class takes the
        // environment down; leftover lines would show up in a later test's log.
        FlushLog();
        TTestEnv::TearDown();
    }

    // A main window over fake modules; Init runs as the only start-up module.
    std::unique_ptr<TMainForm> MakeForm(std::function<void()> Init)
    {
        TStartupHooks Hooks;
        Hooks.CloseTaskQueue = Trace.Record(u"close queue"_s);
        Hooks.DoneTaskProcessor = Trace.Record(u"done tasks"_s);
        TModuleSequence Modules({{ssOptions, std::move(Init), Trace.Record(u"done options"_s)}}, Hooks);
        auto Form = std::make_unique<TMainForm>(std::move(Modules));
        // The lambda captures this, so the form must be destroyed before the fixture; the tests
        // keep it in a local.
        Form->SetErrorDialog([this](const QString &Text) {
            // The progress window must be gone before the error is shown.
            Trace.Events << (QApplication::activeModalWidget() ? u"error over progress"_s : u"error"_s);
            Errors << Text;
        });
        return Form;
    }

    bool NavigationEnabled(const TMainForm &Form) const
    {
        return Form.acnNextDay->isEnabled() && Form.acnPrevDay->isEnabled() && Form.dtpDay->isEnabled();
    }

    TStartupTrace Trace;
    QStringList Errors;
};

TEST_F(MainFormTest, FirstShowRunsStartUpBehindTheProgressWindowOnce)
{
    // Declared before it is assigned because the start-up lambda refers to it; the lambda runs
    // only after show(), when the pointer is set.
    std::unique_ptr<TMainForm> Form;
    Form = MakeForm([&] {
        auto *Progress = Form->findChild<TProgressForm *>();
        ASSERT_NE(Progress, nullptr);
        EXPECT_TRUE(Progress->isVisible());
        EXPECT_EQ(Progress->Operation(), u"Ładowanie..."_s);
        EXPECT_EQ(Progress->Info(), u"Ładowanie ustawień..."_s);
        EXPECT_FALSE(Progress->findChild<QPushButton *>(u"btnCancel"_s)->isVisible());
        EXPECT_FALSE(NavigationEnabled(*Form));
        Trace.Events << u"init"_s;
    });
    EXPECT_EQ(Form->windowTitle(), u"Rotaplanner"_s);

    Form->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Form->Initialized());
    // Two more activations, one by direct call and one by a window event, must not start the
    // modules again: the trace still has to hold a single init.
    Form->FormActivate();
    QEvent Activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(Form.get(), &Activate);
    QCoreApplication::processEvents();

    EXPECT_EQ(Trace.Events, QStringList{u"init"_s});
    EXPECT_TRUE(NavigationEnabled(*Form));
    EXPECT_EQ(Form->dtpDay->date(), QDate::currentDate());
    EXPECT_EQ(Form->ShownDate(), QDate::currentDate());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_TRUE(LogLines().contains(u"Inicjalizacja : Inicjalizacja zakończona pomyślnie."_s));
}

TEST_F(MainFormTest, FailedStartUpShowsTheErrorAndClosesTheWindow)
{
    auto Form = MakeForm(Trace.Fail(u"init"_s, u"Nie można połączyć się z serwerem bazy danych."_s));
    Form->show();
    QCoreApplication::processEvents();

    EXPECT_EQ(Errors, QStringList{u"Błąd podczas initializacji: Nie można połączyć się z serwerem bazy danych."_s});
    // A plain "error", not "error over progress", proves the progress window had gone by then.
    // Closing runs the queue hook but not yet the done routines.
    EXPECT_EQ(Trace.Events, (QStringList{u"init"_s, u"error"_s, u"close queue"_s}));
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Form->Initialized());
    EXPECT_FALSE(NavigationEnabled(*Form));
    // The log is on disk before the program ends.
    EXPECT_TRUE(LogLines().contains(u"Inicjalizacja : Inicjalizacja modułów..."_s));

    // Modules created before the failure are still taken down.
    Form.reset();
    // Skips the three events checked above. The entry's done routine runs even though its own init
    // failed.
    EXPECT_EQ(Trace.Events.mid(3), (QStringList{u"done tasks"_s, u"done options"_s}));
}

TEST_F(MainFormTest, ClosingNeverRefusesAndDestroyingFinalizes)
{
    auto Form = MakeForm(Trace.Record(u"init"_s));
    EXPECT_EQ(MainForm, Form.get());
    EXPECT_TRUE(QDir(HomeFile(u"Plan"_s)).exists());
    Form->show();
    QCoreApplication::processEvents();

    EXPECT_TRUE(Form->close());
    Form.reset();

    EXPECT_EQ(Trace.Events, (QStringList{u"init"_s, u"close queue"_s, u"done tasks"_s, u"done options"_s}));
    EXPECT_EQ(MainForm, nullptr);
    FlushLog();
    EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
              (QStringList{u"Finalizacja : Finalizowanie modulów..."_s, u"Finalizacja : Zakończono."_s}));
}

TEST_F(MainFormTest, DayActionsMoveTheShownDate)
{
    // An empty Init is allowed. FormActivate has to come before the triggers, because navigation
    // stays disabled until start-up has run and a disabled QAction ignores trigger().
    auto Form = MakeForm({});
    Form->FormActivate();
    const QDate Today = QDate::currentDate();

    Form->acnNextDay->trigger();
    Form->acnNextDay->trigger();
    EXPECT_EQ(Form->ShownDate(), Today.addDays(2));
    Form->acnPrevDay->trigger();
    EXPECT_EQ(Form->ShownDate(), Today.addDays(1));
    EXPECT_EQ(Form->dtpDay->date(), Today.addDays(1));
    EXPECT_EQ(Form->acnNextDay->text(), u"Dzień &następny"_s);
    EXPECT_EQ(Form->acnPrevDay->text(), u"Dzień &poprzedni"_s);
}
