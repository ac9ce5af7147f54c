// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESLOCK_P_H
#define FAVORITESLOCK_P_H

// The cross-process locks around one read and write of the favorites file. One implementation
// per platform (_unix.cpp, _win.cpp).

#include <QString>

// Whether the holders of the two locks are taken for stuck. A holder that kept one lock past a
// whole wait (stopped, in a debugger, hung on a dead share) costs no second wait: later tries do
// not wait for that lock at all, until it has been had again.
struct LockPatience
{
    bool favoritesHolderStuck = false;
    bool settingsHolderStuck = false;
};

// How long saves wait for the locks and how soon they are tried again, in one place: the
// tests shorten them.
struct FavoritesIntervals
{
    // Long enough for every other panel to finish a save. The tests' helpers judge an
    // addition that took longer by the default.
    static constexpr int defaultLockWaitMs = 2000;
    int lockWaitMs = defaultLockWaitMs;
    // Other QSettings writers hold their lock for a few milliseconds; a stale one that QLockFile
    // cannot take over (an empty nested ".rmlock" keeps it back for 30 s) must cost little.
    int settingsLockWaitMs = 300;
    int retryMs = 3000;

    static FavoritesIntervals &current();
};

// Every panel's own lock, "<file>.favorites-lock": an exclusive lock tied to an open handle, so
// that a holder that dies releases it. The lock file is opened without blocking and without
// following a link, and only a regular file is locked. It is removed on release. A lock that
// cannot be had at all (a read-only folder, something else at its name) is unavailable rather
// than busy: there is no holder to wait for.
class FavoritesLock
{
public:
    FavoritesLock(const QString &filePath, int timeoutMs);
    ~FavoritesLock();
    FavoritesLock(const FavoritesLock &) = delete;
    FavoritesLock &operator=(const FavoritesLock &) = delete;

    bool isHeld() const { return handle != invalidHandle; }
    bool isUnavailable() const { return unavailable; }

private:
    static constexpr qintptr invalidHandle = -1;
    QString path;
    qintptr handle = invalidHandle;
    bool unavailable = false;
};

// QSettings' own lock file "<file>.lock", which QLockFile takes over under "<file>.lock.rmlock".
// A save takes it too, inside ours, for the writers that do not take ours but write through
// QSettings under it: the first builds of this library, and a host that writes the file itself.
namespace SettingsLockFiles {

constexpr const char *suffixes[] = {".lock", ".lock.rmlock"};

// Whether each of them is absent or a regular file: QLockFile opens an existing one to read its
// holder, and would block for ever on a FIFO.
bool maySettingsLock(const QString &filePath);

// A writer killed between creating either lock file and writing its process id into it leaves
// it empty, and QLockFile waits until such a file is 30 s old. Removes each of them that is an
// empty regular file that no live process holds, as QLockFile removes a stale one; opens none
// of them in a way that could block or follow a link.
void removeAbandoned(const QString &filePath);

} // namespace SettingsLockFiles

#endif // FAVORITESLOCK_P_H
