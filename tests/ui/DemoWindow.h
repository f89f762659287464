#pragma once

#include "ModalAnswerer.h"
#include "TestEnv.h"

#include "clocks/uClockModel.h"
#include "core/uAppConfig.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSongsModule.h"
#include "playlists/uDayModel.h"
#include "startup/uModules.h"
#include "ui/clocks/uTimerForm.h"
#include "ui/core/uPrintList.h"
#include "ui/db/uSongsViewForm.h"
#include "ui/playlists/uDayHistoryForm.h"
#include "ui/playlists/uResultForm.h"
#include "ui/playlists/uSongPicker.h"
#include "ui/uMainForm.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTableView>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QUndoStack>

using namespace Qt::StringLiterals;

// The real window on a demo station made by the command line, with its own database server on
// a free port: what a music editor does with one day, checked on the files and on the server.
class TDemoWindowTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        if (!QFileInfo::exists(BuiltExecutableDir() + u"/RotaplannerDB"_s))
            GTEST_SKIP() << "RotaplannerDB not built";
        ASSERT_TRUE(FChildConfig.isValid());
        const quint16 Port = FreeTcpPort();
        QSettings ServerKey(FChildConfig.filePath(u"Rotaplanner3DBServer.conf"_s), QSettings::IniFormat);
        ServerKey.setValue(u"Port"_s, Port);
        ServerKey.sync();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Rotaplanner3DBServer"_s).setValue(u"Port"_s, Port);
        QString Out;
        QString Err;
        ASSERT_EQ(RunBuiltProgram(u"rotaplanner-cli"_s, {u"demo"_s, u"--songs"_s, u"1500"_s, u"--home"_s, Home()},
                                  FChildConfig.path(), Out, Err),
                  0)
            << Err.toStdString();
        // The progress windows (start-up, generation) are no questions: they close by themselves.
        Answers.On([](QDialog *D) { return D->windowTitle() == u"Postęp"_s; }, [](QDialog *) {}, true);
        Today = QDate::currentDate();
        Day = EncodeDate(Today);
        Form = std::make_unique<TMainForm>(DefaultModuleSequence());
        Form->SetErrorDialog([this](const QString &Text) { Errors << Text; });
        Form->show();
        Form->FormActivate();
        ASSERT_TRUE(Form->Initialized()) << Errors.join(u'\n').toStdString();
        // The demo plans its week; the day path starts from a day without a clock.
        if (Form->View() == TDayView::Future) {
            Answers.OnMessage(u"Zegar zostanie wyczyszczony. Czy kontynuować?"_s, u"Tak"_s);
            Action(u"acnRestoreClock"_s)->trigger();
        }
    }
    void TearDown() override
    {
        if (Form)
            Form->close();
        Form.reset();
        FlushLog();
        TTestEnv::TearDown();
    }

    QAction *Action(const QString &Name) const { return Form->findChild<QAction *>(Name); }
    TResultModel &Playlist() const { return Form->Day().Playlist(); }
    QString File(TDayFileKind Kind) const { return ExistingDayFileName(Kind, Day); }
    int ServerPlays(int SongId) const
    {
        SongsModule->WaitForQueue();
        return SongsModule->CountPlays(SongId, false, Day, Day + 0.99999, false);
    }
    QStringList Titles() const
    {
        QStringList Result;
        for (int I = 0; I < Playlist().LineCount(); ++I)
            Result << Playlist().Line(I)->Title;
        return Result;
    }
    // The first line holding a song, from Start on.
    int SongLine(int Start = 0) const
    {
        for (int I = Start; I < Playlist().LineCount(); ++I)
            if (Playlist().Line(I)->Song_Id >= 0)
                return I;
        return -1;
    }
    void ChooseDemoClock()
    {
        Form->lbClocks->setFocus();
        for (int I = 0; I < Form->lbClocks->count(); ++I)
            if (Form->lbClocks->item(I)->data(Qt::UserRole).toString().endsWith(u".ctm"_s))
                Form->lbClocks->setCurrentRow(I);
        ASSERT_TRUE(Form->lbClocks->currentItem()->data(Qt::UserRole).toString().endsWith(u".ctm"_s));
        QTest::keyClick(Form->lbClocks, Qt::Key_Return);
    }
    void Generate()
    {
        // Positions the rules leave without a song stay empty instead of asking.
        RandErrorAction = reContinue;
        // The same day every run, so the lines the edits below pick are the same too.
        Form->SetGenerationSeed(20261215);
        Action(u"acnGenerate"_s)->trigger();
        ASSERT_FALSE(Form->Generating());
    }
    // Keys reach the window's shortcuts only while it is the active window; a closed modal
    // dialog does not give that back on every platform.
    void Activate()
    {
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    // Deletes the positions the generation left empty, so the day can be accepted.
    void DropEmptyPositions()
    {
        for (int I = Playlist().LineCount() - 1; I >= 0; --I)
            if (Playlist().Line(I)->Empty) {
                Form->ResultForm()->RevealLine(I);
                Answers.OnMessage(u"Czy usunąć utwór z play listy?"_s, u"Tak"_s);
                Action(u"acnDelete"_s)->trigger();
            }
    }

    QTemporaryDir FChildConfig;
    TModalAnswerer Answers;
    QDate Today;
    TDateTime Day = 0;
    std::unique_ptr<TMainForm> Form;
    QStringList Errors;
};
