#pragma once

#include <QByteArray>
#include <QObject>

#include <optional>

class QSocketNotifier;

// The server belongs to the program that started it. That program holds the server's standard
// input open for as long as it runs, and the system closes it however the program ends (a crash
// and a kill included), so the end of standard input is the moment to go: no orphan keeps the
// port and the database. The first line on it is the session secret, which never appears in
// the argument list other users can read.
class TParentWatch : public QObject
{
    Q_OBJECT

public:
    // The first line of standard input without its end, read before anything else touches it;
    // nothing when the input ends first.
    static std::optional<QByteArray> ReadFirstLine();

    explicit TParentWatch(QObject *Parent = nullptr);
    ~TParentWatch() override;

Q_SIGNALS:
    void ParentGone();

private:
    void OnReadable();

    QSocketNotifier *FNotifier = nullptr;
};
