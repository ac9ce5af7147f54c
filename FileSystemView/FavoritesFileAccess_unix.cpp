// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesFileAccess_p.h"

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

bool isRegularWithin(const struct stat &status, qint64 maxBytes)
{
    return S_ISREG(status.st_mode) && status.st_size <= maxBytes;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray readAll(int fd, qint64 maxBytes)
{
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return bytes;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || bytes.size() + n > maxBytes)
            return QByteArray();
        bytes.append(buffer, int(n));
    }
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
    *fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (*fd < 0)
        return errno == EINTR ? Attempt::busy : Attempt::impossible;
    if (::flock(*fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat held;
        struct stat named;
        if (::fstat(*fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && sameFile(held, named))
            return Attempt::locked;
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
        ::close(*fd);
        return Attempt::impossible;
    }
    ::close(*fd);
    return Attempt::busy;
}

} // namespace

namespace FavoritesFileAccess {

QByteArray readRegularFile(const QString &path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0 || !isRegularWithin(status, maxBytes))
        return QByteArray();
    // Non-blocking, should a FIFO have taken the file's place since.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    if (::fstat(fd, &status) == 0 && isRegularWithin(status, maxBytes))
        bytes = readAll(fd, maxBytes);
    ::close(fd);
    return bytes;
}

FileLock::FileLock(const QString &lockPath, int timeoutMs)
    : path(lockPath)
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
        if (attempt != Attempt::busy || clock.hasExpired(timeoutMs))
            return;
        pause(pauseNs);
        pauseNs = std::min(2 * pauseNs, longestPauseNs);
    }
}

FileLock::~FileLock()
{
    if (!isLocked())
        return;
    ::unlink(QFile::encodeName(path).constData());
    ::close(int(handle));
}

} // namespace FavoritesFileAccess
