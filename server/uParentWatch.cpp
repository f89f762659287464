#include "server/uParentWatch.h"

#include <QSocketNotifier>

#ifdef Q_OS_WIN
#include <QTimer>
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace {

// One byte at a time: a buffered read could swallow the end of input that the watch below
// must see.
int ReadStdin(char *Buffer, int Size)
{
#ifdef Q_OS_WIN
    DWORD Read = 0;
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), Buffer, DWORD(Size), &Read, nullptr))
        return -1;
    return int(Read);
#else
    for (;;) {
        const ssize_t Read = ::read(STDIN_FILENO, Buffer, size_t(Size));
        if (Read >= 0 || errno != EINTR)
            return int(Read);
    }
#endif
}

} // namespace

std::optional<QByteArray> TParentWatch::ReadFirstLine()
{
    QByteArray Line;
    char C = 0;
    // A secret is short; anything longer is not a program speaking.
    while (Line.size() < 4096) {
        if (ReadStdin(&C, 1) != 1)
            return std::nullopt;
        if (C == '\n')
            return Line.trimmed();
        Line.append(C);
    }
    return std::nullopt;
}

#ifdef Q_OS_WIN

// Windows cannot watch a pipe for its end with a notifier; a pipe whose writer is gone fails
// the read at once, so polling what is available is enough.
TParentWatch::TParentWatch(QObject *Parent) : QObject(Parent)
{
    auto *Timer = new QTimer(this);
    connect(Timer, &QTimer::timeout, this, &TParentWatch::OnReadable);
    Timer->start(200);
}

TParentWatch::~TParentWatch() = default;

void TParentWatch::OnReadable()
{
    DWORD Available = 0;
    if (PeekNamedPipe(GetStdHandle(STD_INPUT_HANDLE), nullptr, 0, nullptr, &Available, nullptr)) {
        char Buffer[256];
        while (Available > 0) {
            const int Read = ReadStdin(Buffer, int(qMin<DWORD>(Available, sizeof Buffer)));
            if (Read <= 0)
                break;
            Available -= DWORD(Read);
        }
        return;
    }
    static_cast<QTimer *>(sender())->stop();
    Q_EMIT ParentGone();
}

#else

TParentWatch::TParentWatch(QObject *Parent)
    : QObject(Parent), FNotifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(FNotifier, &QSocketNotifier::activated, this, &TParentWatch::OnReadable);
}

TParentWatch::~TParentWatch() = default;

void TParentWatch::OnReadable()
{
    // Whatever else the program writes is not for us; only the end matters.
    char Buffer[256];
    const int Read = ReadStdin(Buffer, sizeof Buffer);
    if (Read > 0 || (Read < 0 && errno == EAGAIN))
        return;
    FNotifier->setEnabled(false);
    Q_EMIT ParentGone();
}

#endif
