// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesFileSystem_p.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>

namespace FavoritesFileSystem {

Contents readRegularFile(const QString &path, qint64 maxBytes)
{
    Contents contents;
    const QFileInfo info(path);
    contents.exists = info.exists() || info.isSymLink();
    if (!contents.exists) {
        contents.isRead = true;
        return contents;
    }
    if (!info.isFile() || info.size() > maxBytes)
        return contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return contents;
    contents.bytes = file.read(maxBytes + 1);
    contents.isRead = contents.bytes.size() <= maxBytes && file.error() == QFileDevice::NoError;
    if (!contents.isRead)
        contents.bytes.clear();
    return contents;
}

// Windows keeps a replaced file's owner through the folder's inheritance; there is no root.
void keepOwner(const QFileDevice &newFile, const QString &path)
{
    Q_UNUSED(newFile)
    Q_UNUSED(path)
}

// The user's own temporary folder, then the favorites file's folder.
QStringList scratchParents(const QString &favoritesPath)
{
    return {QDir::tempPath(), QFileInfo(favoritesPath).absolutePath()};
}

ScratchFolder::ScratchFolder(const QString &parent)
{
    QTemporaryDir made(parent + QLatin1String("/fsv-favorites-XXXXXX"));
    made.setAutoRemove(false);
    if (made.isValid())
        path = made.path();
}

ScratchFolder::~ScratchFolder()
{
    if (!isValid())
        return;
    QDir folder(path);
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        folder.remove(name);
    QDir().rmdir(path);
}

} // namespace FavoritesFileSystem
