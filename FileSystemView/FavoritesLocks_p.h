// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESLOCKS_P_H
#define FAVORITESLOCKS_P_H

#include <QString>

namespace FavoritesLocks {

// QSettings writes under the lock file "<path>.lock", and QLockFile takes over a stale one
// under "<path>.lock.rmlock".
constexpr const char *lockSuffixes[] = {".lock", ".lock.rmlock"};

// A writer killed between creating either lock file and writing its process id into it leaves
// it empty, and QLockFile waits until such a file is 30 s old: the host would freeze that long.
// Removes each of them that is empty and that no live process holds, as QLockFile removes a
// stale one.
void removeAbandoned(const QString &path);

} // namespace FavoritesLocks

#endif // FAVORITESLOCKS_P_H
