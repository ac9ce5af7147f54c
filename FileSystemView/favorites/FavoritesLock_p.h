// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESLOCK_P_H
#define FAVORITESLOCK_P_H

// The cross-process lock around one read and write of the favorites file: QSettings' own,
// "<file>.lock", so that a host writing the file through QSettings and every panel take turns.

#include "FavoritesIntervals_p.h"

#include <QLockFile>
#include <QString>

// "<file>.lock" taken with QLockFile, tried without waiting in a short back-off loop, so that
// abandoned lock files are cleared between tries (LockFiles::removeAbandoned). QLockFile itself
// takes over the lock of a holder that died after naming itself in it. A lock that cannot be
// had at all (a read-only folder, something other than a regular file at one of its names) is
// unavailable rather than busy: there is no holder to wait for. An error that passes by the next
// tries is neither: the wait goes on.
class FavoritesLock
{
public:
    FavoritesLock(const QString &filePath, int timeoutMs);
    FavoritesLock(const FavoritesLock &) = delete;
    FavoritesLock &operator=(const FavoritesLock &) = delete;

    bool isHeld() const { return lock.isLocked(); }
    bool isUnavailable() const { return unavailable; }

private:
    QLockFile lock;
    bool unavailable = false;
};

// The lock's files: QLockFile takes a stale "<file>.lock" over under "<file>.lock.rmlock", and
// a stale one of those under "<file>.lock.rmlock.rmlock". One implementation per platform
// (_unix.cpp, _win.cpp).
namespace LockFiles {

constexpr const char *suffixes[] = {".lock", ".lock.rmlock", ".lock.rmlock.rmlock"};

// Whether each of them is absent or a regular file: QLockFile opens an existing one to read its
// holder, and would block for ever on a FIFO, or read another file through a link.
bool mayLock(const QString &filePath);

// A writer killed between creating one of them and writing its process id into it leaves it
// empty, and QLockFile waits until such a file is 30 s old (an empty nested one keeps even a
// dead holder's lock from being taken over for as long). Removes each of them that is an empty
// regular file that no live process holds, as QLockFile removes a stale one; opens none of them
// in a way that could block or follow a link.
void removeAbandoned(const QString &filePath);

} // namespace LockFiles

#endif // FAVORITESLOCK_P_H
