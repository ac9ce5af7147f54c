#include "GlobalClass.h"

#include <QDir>
#include <QStandardPaths>

namespace {
const QLatin1String configFolder("FileSystemView");
const QLatin1String configSuffix(".ini");
}

QString GlobalClass::GetConfigurePath(const QString &name)
{
    const QDir dir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                   + QLatin1Char('/') + configFolder);
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name + configSuffix);
}
