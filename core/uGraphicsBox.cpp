/*
 * Opens the per-user native settings stores; each call returns a new QSettings that the caller
 * owns, and both store names share one root.
 */
#include "core/uGraphicsBox.h"

QString RegistryRootName()
{
    return QStringLiteral("Rotaplanner3");
}

std::unique_ptr<QSettings> OpenRegistryRoot()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, RegistryRootName());
}

std::unique_ptr<QSettings> OpenDBServerRegistry()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       RegistryRootName() + QStringLiteral("DBServer"));
}
