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

FavoritesFile::FavoritesFile(const QString &filePath, Access access, LockPatience &patience)
    : path(filePath)
{
    if (access == Access::readWrite) {
        lock = std::make_unique<FavoritesLock>(path,
                                               patienceMs(patience.favoritesHolderStuck, FavoritesLock::waitBoundMs));
        patience.favoritesHolderStuck = !lock->isHeld() && !lock->isUnavailable();
        if (patience.favoritesHolderStuck)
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
    plain = FavoritesIni::PlainFile::parse(contents.bytes);
    if (plain) {
        stored = plain->reading();
    } else {
        settings = std::make_unique<FavoritesIni::SettingsCopy>(contents.bytes,
                                                               FavoritesFileSystem::scratchParents(path));
        if (!settings->isValid())
            return;
        stored = settings->reading();
    }
    read = true;
}

FavoritesFile::~FavoritesFile() = default;

bool FavoritesFile::write(const QStringList &favorites)
{
    if (!lock || !read)
        return false;
    if (stored.isExact && stored.favorites == favorites)
        return true;
    const bool foreign = contents.exists && !stored.isFavoritesFile;
    std::optional<QByteArray> written = foreign ? QByteArray() : rewritten(favorites);
    if (!written)
        return false;
    const bool keepAside = written->isEmpty() && contents.exists;
    if (written->isEmpty())
        written = fresh(favorites);
    return written && commit(*written, keepAside);
}

// The file as it is with the favorites set; empty when QSettings cannot make it whole.
std::optional<QByteArray> FavoritesFile::rewritten(const QStringList &favorites)
{
    if (plain && FavoritesIni::PlainFile::canHold(favorites))
        return plain->with(favorites);
    if (!settings) {
        settings = std::make_unique<FavoritesIni::SettingsCopy>(contents.bytes,
                                                               FavoritesFileSystem::scratchParents(path));
    }
    return settings->isValid() ? settings->with(favorites) : std::nullopt;
}

std::optional<QByteArray> FavoritesFile::fresh(const QStringList &favorites) const
{
    if (FavoritesIni::PlainFile::canHold(favorites))
        return FavoritesIni::PlainFile().with(favorites);
    FavoritesIni::SettingsCopy empty(QByteArray(), FavoritesFileSystem::scratchParents(path));
    return empty.isValid() ? empty.with(favorites) : std::nullopt;
}

// A file kept aside goes first, so that the new one stands at the name itself and not at the
// end of a link to it.
bool FavoritesFile::commit(const QByteArray &newContents, bool keepAside) const
{
    if (newContents == contents.bytes && !keepAside)
        return true;
    const QString aside = path + QLatin1String(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (keepAside && !QFile::rename(path, aside))
        return false;
    QSaveFile file(path);
    if (!writeWhole(file, newContents))
        return false;
    FavoritesFileSystem::keepOwner(file, keepAside ? aside : path);
    return file.commit();
}
