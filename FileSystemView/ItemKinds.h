#ifndef ITEMKINDS_H
#define ITEMKINDS_H

#include <QLatin1String>

// The icon stem of a tree item: its icon is ":/iconEx/fileSystem/<kind>.png".
namespace ItemKind {
inline const QLatin1String favorites("favorites");
inline const QLatin1String desktop("desktop");
inline const QLatin1String computer("computer");
inline const QLatin1String disk("disk");
inline const QLatin1String folder("folder");
}

#endif // ITEMKINDS_H
