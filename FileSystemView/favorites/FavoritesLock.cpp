// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesLock_p.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

// The pauses between tries double up to the longest; Windows sleeps a millisecond at the least.
constexpr unsigned long firstPauseUs = 100;
constexpr unsigned long longestPauseUs = 2000;

} // namespace

FavoritesLock::FavoritesLock(const QString &filePath, int timeoutMs)
    : lock(filePath + QLatin1String(".lock"))
{
    if (!LockFiles::mayLock(filePath)) {
        unavailable = true;
        return;
    }
    QElapsedTimer clock;
    clock.start();
    unsigned long pauseUs = firstPauseUs;
    for (;;) {
        LockFiles::removeAbandoned(filePath);
        if (lock.tryLock(0))
            return;
        unavailable = lock.error() != QLockFile::LockFailedError;
        if (unavailable || clock.hasExpired(timeoutMs))
            return;
        QThread::usleep(pauseUs);
        pauseUs = std::min(2 * pauseUs, longestPauseUs);
    }
}
