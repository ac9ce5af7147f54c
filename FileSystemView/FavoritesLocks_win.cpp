// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesLocks_p.h"

#include <QDir>
#include <QFileInfo>

#include <qt_windows.h>

namespace FavoritesLocks {

// A live writer keeps its lock file open from the file's creation on, and shares it for reading
// only: Windows refuses to delete it until the writer's handle is closed, by the writer or by
// its death. So deleting an empty one succeeds only when it was left behind.
void removeAbandoned(const QString &path)
{
    for (const char *suffix : lockSuffixes) {
        const QString lockName = QDir::toNativeSeparators(path + QLatin1String(suffix));
        const QFileInfo lock(lockName);
        if (lock.isFile() && lock.size() == 0)
            ::DeleteFileW(reinterpret_cast<const wchar_t *>(lockName.utf16()));
    }
}

} // namespace FavoritesLocks
