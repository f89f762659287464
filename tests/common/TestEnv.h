#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// Every test gets its own program folder, its own settings store and, when it asks, its own
// free TCP port, so tests never see each other's files, registry values or servers.
class TTestEnv : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The temporary program folder (what AppFilePath resolves against during the test).
    QString Home() const { return FHome.path(); }
    QString HomeFile(const QString &Name) const { return FHome.filePath(Name); }

private:
    QTemporaryDir FHome;
    QTemporaryDir FSettings;
};

// A TCP port on 127.0.0.1 that nothing listens on right now.
quint16 FreeTcpPort();

// Reads a whole file as bytes (empty when missing) and writes bytes to a file, creating folders.
QByteArray ReadFileBytes(const QString &Path);
void WriteFileBytes(const QString &Path, const QByteArray &Data);

// Polls Done until it holds, for at most TimeoutMs: a hang fails the test instead of blocking
// the run. False on time-out.
bool WaitFor(const std::function<bool()> &Done, int TimeoutMs = 10000);

// Path of a fixture below tests/data.
QString TestDataPath(const QString &Name);

// Folder of the built executables (RotaplannerDB, rotaplanner-cli).
QString BuiltExecutableDir();

// Runs the built program Name with Args. The child reads its settings from ConfigDir
// (XDG_CONFIG_HOME), never from the user's, and ignores ROTAPLANNER_HOME. Fills Out and Err and
// returns the exit code, or -1 when the program crashed.
int RunBuiltProgram(const QString &Name, const QStringList &Args, const QString &ConfigDir, QString &Out, QString &Err);
