// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesLock_p.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr std::chrono::microseconds firstPause(100);
constexpr std::chrono::microseconds longestPause(2000);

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
    std::chrono::microseconds pause = firstPause;
    for (;;) {
        LockFiles::removeAbandoned(filePath);
        if (lock.tryLock(0))
            return;
        unavailable = lock.error() != QLockFile::LockFailedError;
        if (unavailable || clock.hasExpired(timeoutMs))
            return;
        std::this_thread::sleep_for(pause);
        pause = std::min(2 * pause, longestPause);
    }
}
