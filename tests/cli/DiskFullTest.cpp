// A full disk under the play history: the server has taken the day's plays when the history
// file cannot be written. The command fails naming the disk, and whatever runs next, every play
// the server holds for the day has its row in the day's history.
#include "ServerProcessFixture.h"
#include "core/uFileUtils.h"

#include "playlists/uResultModel.h"

#include <QFile>
#include <QFileInfo>

#include <map>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class DiskFullTest : public TServerProcessFixture
{
protected:
    void TearDown() override
    {
        if (!FMounted.isEmpty())
            QProcess::execute(u"umount"_s, {FMounted});
        TServerProcessFixture::TearDown();
    }

    // Puts a disk of Size bytes in Folder's place, with what Folder held, and fills it up to
    // Room bytes. False where the machine allows no such disk.
    bool FullDiskAt(const QString &Folder, const QString &Size, qint64 Room = 0)
    {
        if (::geteuid() != 0)
            return false;
        QDir().mkpath(Folder);
        std::map<QString, QByteArray> Kept;
        for (const QString &Name : QDir(Folder).entryList(QDir::Files))
            Kept[Name] = ReadFileBytes(QDir(Folder).filePath(Name));
        if (QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size="_s + Size, u"tmpfs"_s, Folder}) != 0)
            return false;
        FMounted = Folder;
        for (const auto &[Name, Bytes] : Kept)
            WriteFileBytes(QDir(Folder).filePath(Name), Bytes);
        QFile Filler(FillerPath());
        if (!Filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray Block(4096, 'x');
        while (Filler.write(Block) == Block.size() && Filler.flush())
            ;
        return Filler.resize(std::max<qint64>(0, Filler.size() - Room));
    }
    QString FillerPath() const { return FMounted + u"/wypelniacz"_s; }

    QStringList Generate(const QStringList &More) const
    {
        return QStringList{u"generate"_s, u"--date"_s, DateArg(Today), u"--on-empty"_s, u"continue"_s} + More;
    }
    TDateTime Day() const { return EncodeDate(Today); }

    const QDate Today = QDate::currentDate();
    QString FMounted;
};

} // namespace

// Both cases are off until their small disk really refuses the writes they aim at: as set up
// now the commands succeed and the cases check nothing about a full disk.
TEST_F(DiskFullTest, DISABLED_AFullHistoryDiskLeavesNoPhantomPlays)
{
    BuildStation(2000);
    const QString Folder = AppFilePath(DayFolderName(TDayFileKind::History));
    if (!FullDiskAt(Folder, u"256k"_s))
        GTEST_SKIP() << "no small disk can be mounted here (needs root)";

    EXPECT_EQ(RunCli(Generate({u"--accept"_s, u"--seed"_s, u"5"_s})), 1) << Out.toStdString();
    EXPECT_TRUE(Err.contains(u"brak miejsca na dysku \"%1\""_s.arg(Folder))) << Err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(AcceptingFileName(Day())));
    EXPECT_FALSE(QFileInfo::exists(DayFileName(TDayFileKind::History, Day())));

    // Still full: drawing the day anew is refused, and nothing reaches the server twice.
    EXPECT_EQ(RunCli(Generate({u"--seed"_s, u"6"_s})), 1);
    EXPECT_TRUE(Err.contains(u"brak miejsca na dysku"_s)) << Err.toStdString();

    // Room again: the next command that touches the day finishes what was stopped, with the
    // playlist the server holds, and a new draw is refused until the user steps back.
    ASSERT_TRUE(QFile::remove(FillerPath()));
    EXPECT_EQ(RunCli(Generate({u"--seed"_s, u"6"_s})), 1);
    EXPECT_TRUE(Err.contains(u"zostało dokończone"_s)) << Err.toStdString();
    EXPECT_EQ(RunCli({u"accept"_s, u"--date"_s, DateArg(Today), u"--yes"_s}), 1) << Err.toStdString();

    EXPECT_TRUE(QFileInfo::exists(DayFileName(TDayFileKind::History, Day())));
    EXPECT_FALSE(QFileInfo::exists(AcceptingFileName(Day())));
    const QList<int> Held = ServerSongPlays({Day()}, quint16(ChildPort()));
    ASSERT_EQ(Held.size(), 1);
    EXPECT_EQ(Held.first(), HistorySongRows(Day()));
}

// The library's own disk fills during an import: the command fails naming that disk, and once
// there is room again the same import adds every song exactly once.
TEST_F(DiskFullTest, DISABLED_AnImportOnAFullDiskNamesTheDiskAndLosesNothing)
{
    BuildStation(50);
    const QString Source = HomeFile(u"Nowe"_s);
    constexpr int Songs = 300;
    for (int I = 0; I < Songs; ++I)
        WriteFileBytes(u"%1/utwor%2.dat"_s.arg(Source).arg(I),
                       ToCp1250(u"Wyk=Wykonawca %1\r\nTyt=Tytuł %1\r\nNwK=03:24.000\r\nTot=3:24.0\r\n"_s.arg(I)));
    auto Count = [this] { return StartLoadedSongsModule(quint16(ChildPort()))->SongCount(); };
    const int Before = Count();
    const QString Db = AppFilePath(u"DB"_s);
    if (!FullDiskAt(Db, u"8m"_s, 96 * 1024))
        GTEST_SKIP() << "no small disk can be mounted here (needs root)";

    EXPECT_EQ(RunCli({u"import"_s, Source}), 1) << Out.toStdString();
    EXPECT_TRUE(Err.contains(u"brak miejsca na dysku \"%1\""_s.arg(Db))) << Err.toStdString();

    ASSERT_TRUE(QFile::remove(FillerPath()));
    const int Between = Count();
    ASSERT_EQ(RunCli({u"import"_s, Source}), 0) << Err.toStdString();
    EXPECT_EQ(Count(), Before + Songs) << "between the two runs: " << Between;
}
