#include "core/uArUtils.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &HomeOverride()
{
    static QString Home;
    return Home;
}
}

void SetAppHome(const QString &Dir)
{
    HomeOverride() = Dir;
}

QString AppFilePath(const QString &Name)
{
    QString Base = HomeOverride();
    if (Base.isEmpty())
        Base = qEnvironmentVariable("ROTAPLANNER_HOME");
    if (Base.isEmpty())
        Base = QCoreApplication::applicationDirPath();
    Base = QDir::fromNativeSeparators(Base);
    if (!Base.endsWith(u'/'))
        Base += u'/';
    return Base + Name;
}
