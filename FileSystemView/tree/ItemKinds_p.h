// SPDX-License-Identifier: BSD-3-Clause
#ifndef ITEMKINDS_P_H
#define ITEMKINDS_P_H

#include <QLatin1String>
#include <QString>

// The kinds of tree item, each with an icon that the host's resources provide.
namespace ItemKind {
inline const QLatin1String favorites("favorites");
inline const QLatin1String desktop("desktop");
inline const QLatin1String computer("computer");
inline const QLatin1String disk("disk");
inline const QLatin1String folder("folder");

// The one rule for where an icon lies: ":/iconEx/fileSystem/<kind>.png".
inline QString iconPath(const QString &kind)
{
    return QLatin1String(":/iconEx/fileSystem/") + kind + QLatin1String(".png");
}
}

#endif // ITEMKINDS_P_H
