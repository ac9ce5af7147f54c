// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesFileSystem_p.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isRegularWithin(const struct stat &status, qint64 maxBytes)
{
    return S_ISREG(status.st_mode) && status.st_size <= maxBytes;
}

bool readAll(int fd, qint64 maxBytes, QByteArray *bytes)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || bytes->size() + n > maxBytes)
            return false;
        bytes->append(buffer, int(n));
    }
}

} // namespace

namespace FavoritesFileSystem {

Contents readRegularFile(const QString &path, qint64 maxBytes)
{
    Contents contents;
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0) {
        contents.isRead = errno == ENOENT && QFileInfo(QFileInfo(path).absolutePath()).isDir();
        return contents;
    }
    contents.exists = true;
    if (!isRegularWithin(status, maxBytes))
        return contents;
    // Non-blocking, should a FIFO have taken the file's place since.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return contents;
    contents.isRead = ::fstat(fd, &status) == 0 && isRegularWithin(status, maxBytes)
        && readAll(fd, maxBytes, &contents.bytes);
    ::close(fd);
    if (!contents.isRead)
        contents.bytes.clear();
    return contents;
}

void keepOwner(const QFileDevice &newFile, const QString &path)
{
    struct stat status;
    if (::geteuid() == 0 && ::stat(QFile::encodeName(path).constData(), &status) == 0 && status.st_uid != 0)
        static_cast<void>(::fchown(newFile.handle(), status.st_uid, status.st_gid));
}

} // namespace FavoritesFileSystem
