#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The main window's menu entries that open windows of other areas find them here, by the
// objectName of the entry's action, so that the main window does not depend on every window's
// header. An entry whose window is not registered stays disabled.
using TWindowOpener = std::function<void(QWidget *Parent)>;

void RegisterWindow(const QString &ActionName, TWindowOpener Opener);
// Empty when no window is registered under the name.
TWindowOpener WindowOpener(const QString &ActionName);
// Every name a window is registered under.
QStringList RegisteredWindowNames();

// Registers every area's windows once; the main window calls it when it is created.
void RegisterAllWindows();

// Each area registers its windows in its own file.
void RegisterClockWindows();
void RegisterLibraryWindows();
void RegisterRuleWindows();
void RegisterAuditWindows();
void RegisterReconcileWindows();
void RegisterStatisticsWindows();
