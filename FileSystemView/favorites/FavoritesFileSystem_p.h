// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESFILESYSTEM_P_H
#define FAVORITESFILESYSTEM_P_H

// The operating-system side of the favorites file: reading it without blocking, and the owner of
// a file written anew. One implementation per platform (_unix.cpp, _win.cpp).

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace FavoritesFileSystem {

struct Contents
{
    // False when something stands at the name that could not be read whole: not a regular file
    // (after links), larger than the bound, or unreadable. A missing file is read, and empty,
    // when its folder is there: a folder gone (a share away, a disk unplugged) says nothing.
    bool isRead = false;
    bool exists = false;
    QByteArray bytes;
};

// Reads path without blocking: a FIFO or a device is never opened.
Contents readRegularFile(const QString &path, qint64 maxBytes);

// Gives newFile, which is about to replace path, path's owner and group when this process runs
// as root and path is another user's, as editors do.
void keepOwner(const QFileDevice &newFile, const QString &path);

} // namespace FavoritesFileSystem

#endif // FAVORITESFILESYSTEM_P_H
