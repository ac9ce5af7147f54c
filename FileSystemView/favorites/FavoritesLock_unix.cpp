// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesLock_p.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int openFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// A writer creates its lock file and flocks it in the next breath: an empty file younger than
// this may be one that it has not flocked yet.
constexpr long abandonedAfterMs = 250;

QByteArray lockName(const QString &filePath, const char *suffix)
{
    return QFile::encodeName(filePath + QLatin1String(suffix));
}

bool isOlderThan(const struct stat &status, long ms)
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long ageMs = (now.tv_sec - status.st_mtim.tv_sec) * 1000LL
        + (now.tv_nsec - status.st_mtim.tv_nsec) / 1000000;
    return ageMs > ms;
}

} // namespace

namespace LockFiles {

bool mayLock(const QString &filePath)
{
    for (const char *suffix : suffixes) {
        struct stat status;
        if (::lstat(lockName(filePath, suffix).constData(), &status) == 0 && !S_ISREG(status.st_mode))
            return false;
    }
    return true;
}

// A live writer holds a flock on its lock file from the file's first moments on, so an empty
// one past those moments that can be flocked was left behind.
void removeAbandoned(const QString &filePath)
{
    for (const char *suffix : suffixes) {
        const QByteArray name = lockName(filePath, suffix);
        const int fd = ::open(name.constData(), O_RDONLY | openFlags);
        if (fd < 0)
            continue;
        struct stat status;
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0
            && isOlderThan(status, abandonedAfterMs) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(name.constData());
        ::close(fd);
    }
}

} // namespace LockFiles
