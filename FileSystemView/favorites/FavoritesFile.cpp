// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesFile_p.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A real favorites file holds a few kilobytes; anything beyond this is not one.
constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

bool writeWhole(QFileDevice &file, const QByteArray &bytes)
{
    // flush() is checked on its own: QSaveFile::commit() overlooks a failed write of its buffer.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.error() == QFileDevice::NoError;
}

} // namespace

FavoritesFile::FavoritesFile(const QString &filePath, Access access, bool &holderStuck, Besides besides)
    : path(filePath)
{
    if (access != Access::readOnly) {
        lock = std::make_unique<FavoritesLock>(path, holderStuck ? 0 : FavoritesIntervals::current().lockWaitMs);
        holderStuck = !lock->isHeld() && !lock->isUnavailable();
        if (holderStuck && access != Access::lastWrite)
            return;
    }
    contents = FavoritesFileSystem::readRegularFile(path, maxFileBytes);
    if (!contents.isRead)
        return;
    document.emplace(contents.bytes);
    read = true;
    if (besides == Besides::look)
        readPending();
}

// Never more than a few: each is one panel's quit while the file could not be replaced.
void FavoritesFile::readPending()
{
    const QFileInfo info(path);
    QDirIterator names(info.path(), {info.fileName() + QLatin1String(".pending-*")}, QDir::Files | QDir::Hidden);
    while (names.hasNext()) {
        const QString pendingPath = names.next();
        const FavoritesFileSystem::Contents pendingContents = FavoritesFileSystem::readRegularFile(pendingPath, maxFileBytes);
        if (!pendingContents.isRead || !pendingContents.exists)
            continue;
        pendingPaths.append(pendingPath);
        const FavoritesIni::Document left(pendingContents.bytes);
        for (const QString &favorite : left.reading().favorites) {
            if (!pending.contains(favorite))
                pending.append(favorite);
        }
    }
}

bool FavoritesFile::leavePending(const QStringList &additions) const
{
    const QString stem = path + QLatin1String(".pending-") + QString::number(QCoreApplication::applicationPid());
    for (int n = 1; n <= 100; ++n) {
        QFile file(stem + QLatin1Char('-') + QString::number(n));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        const QByteArray bytes = FavoritesIni::Document::fresh(additions);
        const bool written = file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) && file.write(bytes) == bytes.size()
            && file.flush();
        file.close();
        return written || !file.remove();
    }
    return false;
}

FavoritesFile::~FavoritesFile() = default;

bool FavoritesFile::isDamaged() const
{
    const FavoritesIni::Reading &reading = document->reading();
    return contents.exists && reading.favorites.isEmpty() && !reading.isExplicitlyEmpty;
}

bool FavoritesFile::write(const QStringList &favorites)
{
    if (!lock || !read)
        return false;
    const FavoritesIni::Reading &stored = document->reading();
    if (stored.isExact && stored.favorites == favorites)
        return removePending();
    std::optional<QByteArray> written = stored.isFavoritesFile ? document->with(favorites) : std::nullopt;
    // What was written must read back as the favorites exactly, else they go into a file of their own.
    if (written) {
        const FavoritesIni::Reading check = FavoritesIni::Document(*written).reading();
        if (!check.isExact || check.favorites != favorites)
            written.reset();
    }
    const bool keepAside = !written && contents.exists;
    return commit(written ? *written : FavoritesIni::Document::fresh(favorites), keepAside) && removePending();
}

bool FavoritesFile::removePending() const
{
    for (const QString &pendingPath : pendingPaths)
        QFile::remove(pendingPath);
    return true;
}

// A file kept aside goes first, so that the new one stands at the name itself and not at the
// end of a link to it.
bool FavoritesFile::commit(const QByteArray &bytes, bool keepAside) const
{
    if (bytes == contents.bytes && !keepAside)
        return true;
    const QString aside = path + QLatin1String(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (keepAside && !QFile::rename(path, aside))
        return false;
    QSaveFile file(path);
    if (!writeWhole(file, bytes))
        return false;
    FavoritesFileSystem::keepOwner(file, keepAside ? aside : path);
    return file.commit();
}
