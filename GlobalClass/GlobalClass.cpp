// SPDX-License-Identifier: BSD-3-Clause
#include "GlobalClass.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
const QLatin1String configFolder("FileSystemView");
const QLatin1String configSuffix(".ini");

// A relative XDG_CONFIG_HOME (an unexpanded "~/.config", say) would name a folder below
// whatever the working folder is; the base-directory convention says to ignore it.
QString configHome()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString xdgConfigHome = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (!xdgConfigHome.isEmpty() && QDir::isRelativePath(xdgConfigHome))
        return QDir::homePath() + QLatin1String("/.config");
#endif
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
}

QString GlobalClass::GetConfigurePath(const QString &name)
{
    const QDir dir(configHome() + QLatin1Char('/') + configFolder);
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name + configSuffix);
}
