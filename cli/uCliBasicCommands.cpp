#include "cli/uCliBasicCommands.h"

#include "startup/uModules.h"
#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

QString LogFileName()
{
    return AppFilePath(u"rotaplanner.log"_s);
}

qint64 LogFileSize()
{
    return QFile(LogFileName()).size();
}

// The part of the log file written since it had Offset bytes.
QString LogTextSince(qint64 Offset)
{
    QFile F(LogFileName());
    if (!F.open(QIODevice::ReadOnly) || !F.seek(Offset))
        return {};
    return FromCp1250(F.readAll());
}

int RunInit(const QStringList &Args, TCliOutput &Io)
{
    RequireNoArguments(Args);
    const qint64 LogStart = LogFileSize();
    const int DamageBefore = DamagedFileReports();
    bool Ok = false;
    try {
        TCliSession Session(Io);
        Ok = Session.Close();
        // Checking the station's files is what this command is for: a damaged one fails it
        // (each was named on the error stream when it was read).
        if (const int Damaged = DamagedFileReports() - DamageBefore; Damaged > 0) {
            Io.Err << u"Błąd: uszkodzone pliki programu: %1.\n"_s.arg(Damaged);
            Ok = false;
        }
    } catch (...) {
        // The log lines below tell what went wrong at start-up; they are printed all the same.
        Io.Err << u"Błąd: "_s << CurrentErrorText() << u'\n';
    }
    QString Lines = LogTextSince(LogStart);
    Lines.replace(u"\r\n"_s, u"\n"_s);
    Io.Out << Lines;
    return Ok ? ceSuccess : ceFailure;
}

int RunVersion(const QStringList &Args, TCliOutput &Io)
{
    RequireNoArguments(Args);
    Io.Out << u"Rotaplanner "_s << ProgramVersion() << u'\n';
    return ceSuccess;
}

} // namespace

TCliCommand InitCommand()
{
    return {u"init"_s, u"Uruchamia i zamyka moduły programu bez okien; wypisuje wpisy dziennika."_s, {}, RunInit};
}

TCliCommand VersionCommand()
{
    return {u"version"_s, u"Wypisuje wersję programu."_s, {}, RunVersion};
}
