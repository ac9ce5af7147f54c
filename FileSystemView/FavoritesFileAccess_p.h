// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESFILEACCESS_P_H
#define FAVORITESFILEACCESS_P_H

// The operating-system side of the favorites file: reading it without blocking and locking it
// across processes. One implementation per platform (_unix.cpp, _win.cpp).

#include <QByteArray>
#include <QString>

namespace FavoritesFileAccess {

// The bytes of path when, after links, it is a regular file of at most maxBytes. Anything else
// (missing, unreadable, a FIFO, a device, a folder, larger) gives a null array; a FIFO or a
// device is never opened.
QByteArray readRegularFile(const QString &path, qint64 maxBytes);

// An exclusive lock shared by every process on the file lockPath, tied to an open handle so
// that a holder that dies releases it. Waits at most timeoutMs for it; when the lock cannot be
// had in that time or the file cannot be made, isLocked() is false. The file is removed on release.
class FileLock
{
public:
    FileLock(const QString &lockPath, int timeoutMs);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isLocked() const { return handle != invalidHandle; }

private:
    static constexpr qintptr invalidHandle = -1;
    QString path;
    qintptr handle = invalidHandle;
};

} // namespace FavoritesFileAccess

#endif // FAVORITESFILEACCESS_P_H
