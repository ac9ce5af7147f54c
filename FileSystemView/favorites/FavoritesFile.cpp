// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesFile_p.h"

#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>

namespace {

// A real favorites file holds a few kilobytes; anything beyond this is not one.
constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
// Other QSettings writers hold their lock for a few milliseconds; a stale one that QLockFile
// cannot take over (an empty nested ".rmlock" keeps it back for 30 s) must cost little.
constexpr int settingsLockTimeoutMs = 300;

int patienceMs(bool holderStuck, int timeoutMs)
{
    return holderStuck ? 0 : timeoutMs;
}

bool writeWhole(QFileDevice &file, const QByteArray &bytes)
{
    // flush() is checked on its own: QSaveFile::commit() overlooks a failed write of its buffer.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.error() == QFileDevice::NoError;
}

} // namespace

FavoritesFile::FavoritesFile(const QString &path, Access access, LockPatience &patience)
    : path(path)
{
    if (access != Access::readOnly) {
        lock = std::make_unique<FavoritesLock>(path,
                                               patienceMs(patience.favoritesHolderStuck, FavoritesLock::waitBoundMs));
        patience.favoritesHolderStuck = !lock->isHeld() && !lock->isUnavailable();
        if (patience.favoritesHolderStuck && access != Access::lastWrite)
            return;
        SettingsLockFiles::removeAbandoned(path);
        if (SettingsLockFiles::maySettingsLock(path)) {
            settingsLock = std::make_unique<QLockFile>(path + QLatin1String(".lock"));
            patience.settingsHolderStuck = !settingsLock->tryLock(
                patienceMs(patience.settingsHolderStuck, settingsLockTimeoutMs));
        }
    }
    contents = FavoritesFileSystem::readRegularFile(path, maxFileBytes);
    if (!contents.isRead)
        return;
    document.emplace(contents.bytes);
    read = true;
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
        return true;
    std::optional<QByteArray> written = stored.isFavoritesFile ? document->with(favorites) : std::nullopt;
    // What was written must read back as the favorites exactly, else they go into a file of their own.
    if (written) {
        const FavoritesIni::Reading check = FavoritesIni::Document(*written).reading();
        if (!check.isExact || check.favorites != favorites)
            written.reset();
    }
    const bool keepAside = !written && contents.exists;
    return commit(written ? *written : FavoritesIni::Document::fresh(favorites), keepAside);
}

// A file kept aside goes first, so that the new one stands at the name itself and not at the
// end of a link to it.
bool FavoritesFile::commit(const QByteArray &contents, bool keepAside) const
{
    if (contents == this->contents.bytes && !keepAside)
        return true;
    const QString aside = path + QLatin1String(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (keepAside && !QFile::rename(path, aside))
        return false;
    QSaveFile file(path);
    if (!writeWhole(file, contents))
        return false;
    FavoritesFileSystem::keepOwner(file, keepAside ? aside : path);
    return file.commit();
}
