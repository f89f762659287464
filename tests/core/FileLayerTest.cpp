/*
 * Checks writing files as a whole and the care taken of damaged ones. Two pieces of shared state
 * drive the tests: a fault hook that makes chosen writes fail, and a note per path that the file
 * there is damaged. WriteFileAtomically consults both: a noted file is first copied to a .bak
 * beside it, and only a successful write, or NoteSoundFile, removes the note.
 */
#include "TestEnv.h"

#include "core/uFileUtils.h"
#include "core/uMsgLog.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

class FileLayer : public TTestEnv
{
protected:
    // The hook is shared by the whole process, so it is cleared here even when a failed assertion
    // ended the test early.
    void TearDown() override
    {
        SetWriteFault({});
        TTestEnv::TearDown();
    }
};

// Errors the user must act on carry the system's reason in words: a full disk names the disk.
TEST_F(FileLayer, AFailedWriteSaysWhyAndLeavesTheOldFile)
{
    struct TCase
    {
        int Code;
        QString Reason;
    };
    const QString Path = HomeFile(u"Plan/20240301.plh"_s);
    WriteFileBytes(Path, "stary");
    // Pairs each system error code with the words the message must contain; only the full disk
    // case also expects the root path of the volume.
    const TCase Cases[] = {
        {ENOSPC, u"brak miejsca na dysku \"%1\""_s.arg(QStorageInfo(Home()).rootPath())},
        {EDQUOT, u"brak miejsca na dysku"_s},
        {EACCES, u"brak uprawnień"_s},
        {EROFS, u"tylko do odczytu"_s},
    };
    for (const TCase &C : Cases) {
        // The hook gets the target path and returns the error code to fail with, or 0 to let the
        // write through, so only Path is affected.
        SetWriteFault([&C, Path](const QString &Target) { return Target == Path ? C.Code : 0; });
        QString Error;
        EXPECT_FALSE(WriteFileAtomically(Path, "nowy", &Error));
        EXPECT_TRUE(Error.contains(C.Reason)) << Error.toStdString();
        EXPECT_EQ(ReadFileBytes(Path), "stary");
    }
    SetWriteFault({});
    // The same write succeeds once the hook is gone, so the failures above came from the hook.
    EXPECT_TRUE(WriteFileAtomically(Path, "nowy"));
    EXPECT_EQ(ReadFileBytes(Path), "nowy");
}

TEST_F(FileLayer, ADamagedFileIsKeptOnceBeforeItIsWrittenOver)
{
    const QString Path = HomeFile(u"grupy.xml"_s);
    WriteFileBytes(Path, "uszkodzony");
    NoteDamagedFile(Path, u"plik jest pusty"_s);
    EXPECT_TRUE(DamagedFileText(Path, u"plik jest pusty"_s).contains(Path + u".bak"_s));

    ASSERT_TRUE(WriteFileAtomically(Path, "pierwszy"));
    EXPECT_EQ(ReadFileBytes(Path + u".bak"_s), "uszkodzony");
    // The successful write removed the note, so the next one makes no copy; otherwise "pierwszy"
    // would replace the damaged content in the .bak.
    EXPECT_FALSE(IsDamagedFile(Path));
    ASSERT_TRUE(WriteFileAtomically(Path, "drugi"));
    EXPECT_EQ(ReadFileBytes(Path + u".bak"_s), "uszkodzony");
}

TEST_F(FileLayer, NoWriteOverADamagedFileWithoutItsCopy)
{
    const QString Path = HomeFile(u"grupy.xml"_s);
    WriteFileBytes(Path, "uszkodzony");
    NoteDamagedFile(Path, u"plik jest pusty"_s);
    // Something that is no earlier copy stands where the copy goes.
    ASSERT_TRUE(QDir(Home()).mkdir(u"grupy.xml.bak"_s));
    QString Error;
    EXPECT_FALSE(WriteFileAtomically(Path, "nowy", &Error));
    EXPECT_TRUE(Error.contains(u"grupy.xml.bak"_s)) << Error.toStdString();
    EXPECT_EQ(ReadFileBytes(Path), "uszkodzony");
    // The note survives the failed write, so a later attempt still has to make the copy first.
    EXPECT_TRUE(IsDamagedFile(Path));
}

TEST_F(FileLayer, ADamageIsReportedOnceUntilTheFileIsSound)
{
    const QString Path = HomeFile(u"wymagania.xml"_s);
    QStringList Told;
    SetAlertHandler([&Told](const QString &Text) { Told << Text; });
    // The counter runs on across tests, so only its growth is compared.
    const int Before = DamagedFileReports();
    ReportDamagedFile(u"Test"_s, Path, u"plik jest pusty"_s);
    ReportDamagedFile(u"Test"_s, Path, u"plik jest pusty"_s);
    EXPECT_EQ(DamagedFileReports(), Before + 1);
    // A different reason for the same file is news and is reported again.
    ReportDamagedFile(u"Test"_s, Path, u"Plik nie jest plikiem tekstowym."_s);
    EXPECT_EQ(DamagedFileReports(), Before + 2);
    NoteSoundFile(Path);
    EXPECT_FALSE(IsDamagedFile(Path));
    // With the note gone there is nothing to report, so the count stays at two above the start.
    ReportIfDamaged(u"Test"_s, Path);
    EXPECT_EQ(DamagedFileReports(), Before + 2);
    SetAlertHandler({});
    ASSERT_EQ(Told.size(), 2);
    EXPECT_TRUE(Told[1].contains(Path) && Told[1].contains(u"tekstowym"_s)) << Told[1].toStdString();
}

} // namespace
