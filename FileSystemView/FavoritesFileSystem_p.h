// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESFILESYSTEM_P_H
#define FAVORITESFILESYSTEM_P_H

// The operating-system side of the favorites file: reading it without blocking, the owner of a
// file written anew, and scratch folders that no one else can touch. One implementation per
// platform (_unix.cpp, _win.cpp).

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// The folders in which a scratch folder may be made, best first: only folders that no other
// user can write to, or sticky ones, along their whole path.
QStringList scratchParents(const QString &favoritesPath);

// A folder of this process's own, made exclusively in parent, for a few files by name. Its
// removal removes those files, then the folder; nothing recursively and nothing through a link.
class ScratchFolder
{
public:
    explicit ScratchFolder(const QString &parent);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool isValid() const { return !path.isEmpty(); }
    QString filePath(const QString &name) const { return path + QLatin1Char('/') + name; }

private:
    QString path;
};

} // namespace FavoritesFileSystem

#endif // FAVORITESFILESYSTEM_P_H
