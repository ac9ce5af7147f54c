// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesLock_p.h"

#include <QDir>
#include <QFileInfo>

#include <qt_windows.h>

namespace LockFiles {

// Windows has no FIFO that a name in a folder could stand for.
bool mayLock(const QString &filePath)
{
    Q_UNUSED(filePath)
    return true;
}

// A live writer creates its lock file open, and shares it for reading only: Windows refuses to
// delete it until the writer's handle is closed, by the writer or by its death. So deleting an
// empty one succeeds only when it was left behind.
void removeAbandoned(const QString &filePath)
{
    for (const char *suffix : suffixes) {
        const QString lockName = QDir::toNativeSeparators(filePath + QLatin1String(suffix));
        const QFileInfo lock(lockName);
        if (lock.isFile() && !lock.isSymLink() && lock.size() == 0)
            ::DeleteFileW(reinterpret_cast<const wchar_t *>(lockName.utf16()));
    }
}

} // namespace LockFiles
