// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesLock_p.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

// The pauses between tries double up to the longest; Windows sleeps a millisecond at the least.
constexpr unsigned long firstPauseUs = 100;
constexpr unsigned long longestPauseUs = 2000;
// An error other than a lock held elsewhere may pass at once: on Windows a lock file that its
// last holder is deleting refuses its name, and reads as gone, until its last handle is closed.
// Only one that repeats on this many tries in a row, a few milliseconds, means that no lock can
// be made here: one that passes must not lead to a write without the lock.
constexpr int unavailableAfterErrors = 5;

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
    int errorsInRow = 0;
    for (;;) {
        LockFiles::removeAbandoned(filePath);
        if (lock.tryLock(0))
            return;
        errorsInRow = lock.error() == QLockFile::LockFailedError ? 0 : errorsInRow + 1;
        unavailable = errorsInRow >= unavailableAfterErrors;
        // A run of errors is followed to its end even past the bound, so that a lock that
        // cannot be made is told from a busy one also when the wait is short.
        if (unavailable || (errorsInRow == 0 && clock.hasExpired(timeoutMs)))
            return;
        QThread::usleep(pauseUs);
        pauseUs = std::min(2 * pauseUs, longestPauseUs);
    }
}
