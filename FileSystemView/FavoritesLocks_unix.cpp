// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesLocks_p.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FavoritesLocks {

// A live writer holds a flock on its lock file from the file's creation on, so an empty one
// that can be flocked was left behind.
void removeAbandoned(const QString &path)
{
    for (const char *suffix : lockSuffixes) {
        const QByteArray lockName = QFile::encodeName(path + QLatin1String(suffix));
        const int fd = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &status) == 0 && status.st_size == 0)
            ::unlink(lockName.constData());
        ::close(fd);
    }
}

} // namespace FavoritesLocks
