// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesLock_p.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr long firstPauseNs = 100 * 1000;
constexpr long longestPauseNs = 2 * 1000 * 1000;
constexpr int openFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void pause(long ns)
{
    const struct timespec interval = {0, ns};
    ::nanosleep(&interval, nullptr);
}

enum class Attempt { locked, busy, impossible };

// Opens and flocks the lock file. A holder removes the file before it unlocks, so a lock taken
// on a file that is no longer the one at that name is worth nothing: try again.
Attempt tryLock(const QByteArray &name, int *fd)
{
    *fd = ::open(name.constData(), O_RDWR | O_CREAT | openFlags, 0600);
    if (*fd < 0)
        return errno == EINTR ? Attempt::busy : Attempt::impossible;
    struct stat held;
    if (::fstat(*fd, &held) != 0 || !S_ISREG(held.st_mode)) {
        ::close(*fd);
        return Attempt::impossible;
    }
    if (::flock(*fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat named;
        if (::lstat(name.constData(), &named) == 0 && sameFile(held, named))
            return Attempt::locked;
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
        ::close(*fd);
        return Attempt::impossible;
    }
    ::close(*fd);
    return Attempt::busy;
}

QByteArray settingsLockName(const QString &filePath, const char *suffix)
{
    return QFile::encodeName(filePath + QLatin1String(suffix));
}

} // namespace

FavoritesLock::FavoritesLock(const QString &filePath, int timeoutMs)
    : path(filePath + QLatin1String(".favorites-lock"))
{
    const QByteArray name = QFile::encodeName(path);
    QElapsedTimer clock;
    clock.start();
    long pauseNs = firstPauseNs;
    for (;;) {
        int fd = -1;
        const Attempt attempt = tryLock(name, &fd);
        if (attempt == Attempt::locked)
            handle = fd;
        unavailable = attempt == Attempt::impossible;
        if (attempt != Attempt::busy || clock.hasExpired(timeoutMs))
            return;
        pause(pauseNs);
        pauseNs = std::min(2 * pauseNs, longestPauseNs);
    }
}

FavoritesLock::~FavoritesLock()
{
    if (!isHeld())
        return;
    ::unlink(QFile::encodeName(path).constData());
    ::close(int(handle));
}

namespace SettingsLockFiles {

bool maySettingsLock(const QString &filePath)
{
    for (const char *suffix : suffixes) {
        struct stat status;
        if (::lstat(settingsLockName(filePath, suffix).constData(), &status) == 0 && !S_ISREG(status.st_mode))
            return false;
    }
    return true;
}

// A live writer holds a flock on its lock file from the file's creation on, so an empty one
// that can be flocked was left behind.
void removeAbandoned(const QString &filePath)
{
    for (const char *suffix : suffixes) {
        const QByteArray name = settingsLockName(filePath, suffix);
        const int fd = ::open(name.constData(), O_RDONLY | openFlags);
        if (fd < 0)
            continue;
        struct stat status;
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(name.constData());
        ::close(fd);
    }
}

} // namespace SettingsLockFiles
