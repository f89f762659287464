/*
 * Gives each test a library on a real database server, together with the global rule objects the
 * windows read. A test queues replies and file names in UserIO, arms WhenModal for the dialog it
 * expects, triggers the action that opens it, and then reads what was recorded. StartLibrary lets
 * pending writes finish, drops the module and loads a new one on the same port, so checks after it
 * see stored data. When the server program is absent SetUp skips before creating anything, and
 * derived SetUps have to check IsSkipped themselves.
 */
#pragma once

// A small demo library on the real database server, the rule objects the library windows read,
// and a scripted answerer for the windows' questions and file choices.
#include "RealSongsModule.h"
#include "TestEnv.h"

#include "core/uArUtils.h"
#include "db/uArtistAliasesManager.h"
#include "db/uDBSongsModule.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uArTimeRanges.h"
#include "ui/db/uLibraryUserIO.h"

#include <QApplication>
#include <QPointer>
#include <QQueue>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

// Records every question and message; answers from the planned replies (Yes when none left).
class TScriptedUserIO : public ILibraryUserIO
{
public:
    // An empty queue means yes, so a test that wants a refusal has to queue false before it
    // triggers the action.
    bool Ask(QWidget *, const QString &Text) override
    {
        Questions << Text;
        return Replies.isEmpty() ? true : Replies.dequeue();
    }
    void Info(QWidget *, const QString &Text) override { Infos << Text; }
    void Error(QWidget *, const QString &Text) override { Errors << Text; }
    QString SaveFileName(QWidget *, const QString &Title, const QString &, const QStringList &Filters,
                         QString *ChosenFilter) override
    {
        Titles << Title;
        // SaveFilter is not used up like Files: it applies to every later save until a test
        // changes it.
        if (ChosenFilter && !SaveFilter.isEmpty())
            *ChosenFilter = SaveFilter;
        (void)Filters;
        return Files.isEmpty() ? QString() : Files.dequeue();
    }
    QStringList OpenFileNames(QWidget *, const QString &Title, const QString &, const QString &, bool) override
    {
        Titles << Title;
        return Files.isEmpty() ? QStringList() : QStringList{Files.dequeue()};
    }
    QString FolderName(QWidget *, const QString &Title, const QString &) override
    {
        Titles << Title;
        return Files.isEmpty() ? QString() : Files.dequeue();
    }

    QQueue<bool> Replies;
    QQueue<QString> Files;
    QString SaveFilter;
    QStringList Questions;
    QStringList Infos;
    QStringList Errors;
    QStringList Titles;
};

// Runs Do on the modal dialog of class T once it is the active modal widget. Nested dialogs
// open from inside Do; each waits for its own turn by looking again on the next timer tick.
template <typename T>
void WhenModal(std::function<void(T *)> Do, int Tries = 500)
{
    // The timer fires inside the event loop of the dialog that the caller opens next. With 500
    // tries there are up to 501 looks 5 ms apart, about 2.5 seconds, before the failure is
    // reported. The lambda is mutable so that Do can be moved on to the next try.
    QTimer::singleShot(5, [Do = std::move(Do), Tries]() mutable {
        auto *Dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        // The cast also gives null while a dialog of another class is on top, so a nested dialog
        // simply waits for its turn.
        if (!Dialog || !Dialog->isVisible()) {
            if (Tries > 0)
                WhenModal<T>(std::move(Do), Tries - 1);
            else
                ADD_FAILURE() << "no modal " << T::staticMetaObject.className();
            return;
        }
        // Do has to close the dialog in the end, or the call that opened it does not return.
        Do(Dialog);
    });
}

class TLibraryFixture : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        if (RealServerExecutable().isEmpty())
            GTEST_SKIP() << "RotaplannerDB is not built";
        // The three Init calls come first because AddOption and AddCategory write straight into
        // ArOptions.
        InitArOptions();
        InitArAdditionalFields();
        InitArtistAliases();
        AddOption(TCharKind::Type, 1, u"Ballada"_s);
        AddOption(TCharKind::Type, 2, u"Rock"_s);
        AddOption(TCharKind::Tempo, 10, u"Wolne"_s);
        AddOption(TCharKind::Tempo, 11, u"Szybkie"_s);
        AddOption(TCharKind::Vocal, 20, u"Męski"_s);
        AddCategory(1, u"Muzyka"_s);
        AddCategory(10, u"Przeboje"_s);
        AddCategory(21, u"Nowości"_s);
        ArFreqGroups = std::make_unique<TArFreqGroups>();
        ArTimeRanges = std::make_unique<TArTimeRanges>();
        UserIO = std::make_shared<TScriptedUserIO>();
        SetLibraryUserIO(UserIO);
        Port = FreeTcpPort();
        StartLibrary();
    }

    // Runs after a skipped SetUp too, when these pointers may still be null; reset accepts that.
    void TearDown() override
    {
        SetLibraryUserIO(nullptr);
        SongsModule.reset();
        SetCharOptionLists(nullptr);
        ArOptions.reset();
        ArAdditionalFields.reset();
        ArFreqGroups.reset();
        ArTimeRanges.reset();
        ArtistAliases.reset();
        TTestEnv::TearDown();
    }

    // A restart reads back what reached the server.
    void StartLibrary()
    {
        // Edits travel through a queue, so dropping the module without waiting could lose the last
        // ones. On the first start there is no module yet.
        if (SongsModule)
            SongsModule->WaitForQueue();
        SongsModule.reset();
        auto Module = StartLoadedSongsModule(Port);
        // A failed assertion leaves only this method, with SongsModule null.
        ASSERT_TRUE(Module->IsLoaded());
        SongsModule = std::move(Module);
    }

    static void AddOption(TCharKind Kind, int Id, const QString &Name)
    {
        ArOptions->Options(Kind)->Add(Id, Name);
        // The last id only ever rises, so options may be added in any order of ids.
        if (Id > ArOptions->GetLastId(Kind))
            ArOptions->SetLastId(Kind, Id);
    }

    static void AddCategory(int Id, const QString &Name)
    {
        TArSongCat Cat;
        Cat.id = Id;
        Cat.name = Name;
        Cat.db = true;
        ArOptions->Categories().AddCategory(Cat);
    }

    int AddSong(const QString &Artist, const QString &Title, const QString &Category, int Time,
                const std::function<void(TDBSong &)> &Edit = {})
    {
        auto Song = std::make_unique<TDBSong>();
        Song->Title = Title;
        Song->Art_Id = SongsModule->FindArtistId(Artist, true);
        Song->Category = Category;
        Song->Song_Time = Time;
        // Runs after the artist is set, so an edit may use Art_Id, for instance to create an album
        // for that artist.
        if (Edit)
            Edit(*Song);
        // SaveSong may take the object out of Song, so the id is read through this pointer
        // afterwards.
        TDBSong *Raw = Song.get();
        EXPECT_TRUE(SongsModule->SaveSong(Song));
        return Raw->Id;
    }

    TDBSong Song(int Id)
    {
        // Returns a copy made under the lock, which stays valid when StartLibrary replaces the
        // module. An unknown id gives a placeholder song instead of a null pointer.
        std::lock_guard Guard(SongsModule->LibraryLock());
        const TDBSong *S = SongsModule->FindSong(Id);
        return S ? *S : TDBSong(-100);
    }

    std::shared_ptr<TScriptedUserIO> UserIO;
    quint16 Port = 0;
};
