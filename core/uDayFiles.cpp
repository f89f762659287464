/*
 * Maps a day and a kind of plan to a file path and lists or deletes those files. The folder and
 * extension of a kind come from two switches, and an empty folder name is the sign of an unknown
 * kind that the other functions test before building a path. Paths are made in two ways:
 * DatedFileName creates the folder for a coming write, while DayFilePath leaves the disk alone and
 * serves lookups and deletions.
 */
#include "core/uArUtils.h"
#include "core/uEmptyPositionsFile.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

bool AllDigits(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    // isDigit also accepts digits of other scripts, so the ASCII limit is needed as well.
    for (QChar C : Text)
        if (!C.isDigit() || C.unicode() > 127)
            return false;
    return true;
}

// -1 when Text is not a plain decimal number.
int FieldOf(const QString &Text)
{
    return AllDigits(Text) ? Text.toInt() : -1;
}

// The empty result for an unknown kind is what keeps RemoveIfExists and ExistingDayFileName from
// touching a path outside the day folders.
QString DayFilePath(TDayFileKind Kind, TDateTime Date)
{
    const QString Folder = DayFolderName(Kind);
    if (Folder.isEmpty())
        return {};
    return AppFilePath(Folder + u'/' + DateToFileName(DayFileExt(Kind), Date));
}

void RemoveIfExists(const QString &Path)
{
    if (!Path.isEmpty() && QFile::exists(Path))
        QFile::remove(Path);
}

} // namespace

QString DateToFileName(const QString &Ext, TDateTime Date)
{
    // A non-finite date is replaced by day 0 before decoding.
    const QDate D = DecodeDate(std::isfinite(Date) ? Date : 0);
    QString Name = QStringLiteral("%1%2%3")
                       .arg(D.year(), 4, 10, QChar(u'0'))
                       .arg(D.month(), 2, 10, QChar(u'0'))
                       .arg(D.day(), 2, 10, QChar(u'0'));
    if (!Ext.isEmpty())
        Name += u'.' + Ext;
    return Name;
}

TDateTime FileNameToDate(const QString &Name)
{
    const QString Stem = TextBeforeDot(Name);
    // "20201221.plh" gives 2020, 12 and 21. A stem that is too short leaves an empty or partial
    // field, and characters after the eighth are ignored.
    const int Year = FieldOf(Stem.left(4));
    const int Month = FieldOf(Stem.mid(4, 2));
    const int Day = FieldOf(Stem.mid(6, 2));
    if (Year < 1 || Month < 1 || Day < 1)
        return 0;
    const QDate D(Year, Month, Day);
    // Rejects days the month does not have, such as 20210231.
    return D.isValid() ? EncodeDate(D) : 0;
}

QString DatedFileName(const QString &Folder, const QString &Ext, TDateTime Date)
{
    const QString Dir = AppFilePath(Folder);
    // The whole path, not one level: the day is usually about to be written, and a missing
    // "Plan" would otherwise make that write fail.
    if (!QDir(Dir).exists())
        QDir().mkpath(Dir);
    return AppFilePath(Folder + u'/' + DateToFileName(Ext, Date));
}

QString DayFolderName(TDayFileKind Kind)
{
    switch (Kind) {
    case TDayFileKind::History: return QStringLiteral("Plan/Historia");
    case TDayFileKind::Current: return QStringLiteral("Plan/Biezacy");
    case TDayFileKind::Plan: return QStringLiteral("Plan/Plan");
    }
    return {};
}

QString DayFileExt(TDayFileKind Kind)
{
    switch (Kind) {
    case TDayFileKind::History: return QStringLiteral("plh");
    case TDayFileKind::Current: return QStringLiteral("plp");
    case TDayFileKind::Plan: return QStringLiteral("plz");
    }
    return {};
}

QString DayFileName(TDayFileKind Kind, TDateTime Date)
{
    const QString Folder = DayFolderName(Kind);
    // Asking for the name creates the folder as a side effect; use ExistingDayFileName for a mere
    // check.
    return Folder.isEmpty() ? QString() : DatedFileName(Folder, DayFileExt(Kind), Date);
}

QString ExistingDayFileName(TDayFileKind Kind, TDateTime Date)
{
    const QString Path = DayFilePath(Kind, Date);
    return (!Path.isEmpty() && QFile::exists(Path)) ? Path : QString();
}

void ListDayFiles(QStringList &List, TDayFileKind Kind)
{
    List.clear();
    const QString Folder = DayFolderName(Kind);
    if (Folder.isEmpty())
        return;
    // There is no filter on the extension, so listing Current also returns the "puste" files kept
    // in that folder.
    List = QDir(AppFilePath(Folder)).entryList(QDir::Files, QDir::Unsorted);
}

void DeleteDayFile(TDayFileKind Kind, TDateTime Date)
{
    RemoveIfExists(DayFilePath(Kind, Date));
    // The notes explain the positions of this playlist: accepted or dropped, they are done.
    if (Kind == TDayFileKind::Current)
        RemoveIfExists(EmptyPositionsFileName(Date));
}

QString EmptyPositionsFileName(TDateTime Date)
{
    // Shares the folder of the current playlist, so both files of a day differ just in their
    // extension.
    return AppFilePath(DayFolderName(TDayFileKind::Current) + u'/' +
                       DateToFileName(QStringLiteral("puste"), std::trunc(Date)));
}

void DeleteWorkDayFiles(TDateTime Date)
{
    DeleteDayFile(TDayFileKind::Current, Date);
    DeleteDayFile(TDayFileKind::Plan, Date);
    // The time of day is cut off before stepping back: any moment of 21 December 2020 leads to
    // "List/20201220.dat".
    const TDateTime DayBefore = std::trunc(Date) - 1;
    RemoveIfExists(AppFilePath(QStringLiteral("List/") + DateToFileName(QStringLiteral("dat"), DayBefore)));
}
