// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesFileSystem_p.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <qt_windows.h>

#include <fcntl.h>
#include <io.h>

namespace {

// Qt opens files without FILE_SHARE_DELETE, and a reader would then make another process's
// replacement of the file, a rename over it, fail for as long as it reads: every panel reads the
// file when another has saved it.
bool openSharingDeletion(const QString &path, QFile *file)
{
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE handle = ::CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        return false;
    }
    if (file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::_close(descriptor);
    return false;
}

} // namespace

namespace FavoritesFileSystem {

Contents readRegularFile(const QString &path, qint64 maxBytes)
{
    Contents contents;
    const QFileInfo info(path);
    contents.exists = info.exists() || info.isSymLink();
    if (!contents.exists) {
        contents.isRead = QFileInfo(info.absolutePath()).isDir();
        return contents;
    }
    if (!info.isFile() || info.size() > maxBytes)
        return contents;
    QFile file;
    if (!openSharingDeletion(path, &file))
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

} // namespace FavoritesFileSystem
