// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesFileSystem_p.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include <dirent.h>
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

// A folder whose entries no other user can rename or replace: owned by this user or root, and
// writable by nobody else unless it is sticky.
bool isGuarded(const struct stat &status)
{
    const uid_t self = ::geteuid();
    const bool ownedWell = status.st_uid == self || status.st_uid == 0;
    const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return S_ISDIR(status.st_mode) && ownedWell && (!othersWrite || (status.st_mode & S_ISVTX));
}

// The folder's real path when it and every folder above it are guarded, else nothing.
QString guardedPath(const QString &folder)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        return QString();
    for (QString step = real;; step = QFileInfo(step).path()) {
        struct stat status;
        if (::lstat(QFile::encodeName(step).constData(), &status) != 0 || !isGuarded(status))
            return QString();
        if (QDir(step).isRoot())
            return real;
    }
}

// The per-user runtime folder, as QStandardPaths requires it: this user's and private.
QString runtimeFolder()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    struct stat status;
    if (!QDir::isAbsolutePath(runtime) || ::stat(QFile::encodeName(runtime).constData(), &status) != 0
        || status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QString();
    return guardedPath(runtime);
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

QStringList scratchParents(const QString &favoritesPath)
{
    QStringList parents;
    for (const QString &folder : {runtimeFolder(), guardedPath(QDir::tempPath()),
                                  guardedPath(QFileInfo(favoritesPath).absolutePath())}) {
        if (!folder.isEmpty() && !parents.contains(folder))
            parents.append(folder);
    }
    return parents;
}

ScratchFolder::ScratchFolder(const QString &parent)
{
    QByteArray name = QFile::encodeName(parent + QLatin1String("/fsv-favorites-XXXXXX"));
    if (::mkdtemp(name.data()))
        path = QFile::decodeName(name);
}

// Works through a descriptor of the folder itself: should its name lead elsewhere now, nothing
// there is touched.
ScratchFolder::~ScratchFolder()
{
    if (!isValid())
        return;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR *folder = ::fdopendir(fd)) {
            while (const dirent *entry = ::readdir(folder)) {
                if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                    ::unlinkat(fd, entry->d_name, 0);
            }
            ::closedir(folder);
        } else {
            ::close(fd);
        }
    }
    ::rmdir(name.constData());
}

} // namespace FavoritesFileSystem
