// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesStore_p.h"
#include "FavoritesFile_p.h"

#include <algorithm>

namespace {

QSet<QString> setOf(const QStringList &paths)
{
    return QSet<QString>(paths.cbegin(), paths.cend());
}

} // namespace

FavoritesStore::FavoritesStore(const QString &filePath, QObject *panel)
    : QObject(panel)
    , path(filePath)
{
    saveTimer.setSingleShot(true);
    saveTimer.setInterval(0);
    connect(&saveTimer, &QTimer::timeout, this, [this] { save(); });
    retryTimer.setSingleShot(true);
    retryTimer.setInterval(FavoritesIntervals::current().retryMs);
    connect(&retryTimer, &QTimer::timeout, this, &FavoritesStore::retry);
}

FavoritesStore::~FavoritesStore()
{
    if (!pending)
        return;
    // The last chance: worth one whole wait for a holder taken for stuck, then no more.
    lockHolderStuck = false;
    blockSignals(true);
    save(FavoritesFile::Access::lastWrite);
}

FavoritesStore *FavoritesStore::of(const QObject *panel)
{
    return panel->findChild<FavoritesStore *>(QString(), Qt::FindDirectChildrenOnly);
}

bool FavoritesStore::add(const QString &favorite)
{
    if (favorite.isEmpty() || listed.contains(favorite))
        return false;
    shown.append(favorite);
    listed.insert(favorite);
    added.insert(favorite);
    removed.remove(favorite);
    changed();
    return true;
}

bool FavoritesStore::remove(const QString &favorite)
{
    if (!listed.contains(favorite))
        return false;
    shown.removeOne(favorite);
    listed.remove(favorite);
    removed.insert(favorite);
    added.remove(favorite);
    changed();
    return true;
}

bool FavoritesStore::move(const QString &favorite, int toIndex)
{
    const int from = shown.indexOf(favorite);
    if (from < 0)
        return false;
    const int to = std::clamp(toIndex, 0, int(shown.size()) - 1);
    if (from == to)
        return false;
    shown.move(from, to);
    moved.insert(favorite);
    changed();
    return true;
}

void FavoritesStore::reload()
{
    QStringList favorites;
    {
        const FavoritesFile file(path, FavoritesFile::Access::readOnly, lockHolderStuck);
        if (!file.isRead()) {
            retryLater();
            return;
        }
        loaded = true;
        const FavoritesIni::Reading &reading = file.reading();
        // A damaged file is repaired by the next change, not by a panel that merely watches:
        // whoever damaged it may be writing it still.
        const bool damaged = isDamage(file);
        favorites = merged(damaged ? seenList : reading.favorites);
        pendingBeside = !file.pendingAdditions().isEmpty();
        const bool needsWrite = pending || pendingBeside
            || (!damaged && (favorites != reading.favorites || (!reading.isExact && !favorites.isEmpty())));
        if (!needsWrite && !damaged)
            see(reading.favorites);
        pending = needsWrite;
    }
    if (pending)
        save();
    else
        adopt(favorites);
}

void FavoritesStore::changed()
{
    pending = true;
    saveTimer.start();
    emit favoritesChanged(shown);
}

// The file is read and written under its lock; the section follows only when it is let go.
void FavoritesStore::save(FavoritesFile::Access access)
{
    saveTimer.stop();
    QStringList favorites;
    bool tookIn = false;
    {
        FavoritesFile file(path, access, lockHolderStuck,
                           pendingBeside ? FavoritesFile::Besides::look : FavoritesFile::Besides::skip);
        if (!file.isRead()) {
            retryLater();
            return;
        }
        loaded = true;
        tookIn = takeIn(file.pendingAdditions());
        const bool damaged = isDamage(file);
        favorites = merged(damaged ? seenList : file.reading().favorites);
        if (file.write(favorites)) {
            see(favorites);
            added.clear();
            removed.clear();
            moved.clear();
            pending = false;
            pendingBeside = false;
        } else {
            // Merged with what the file holds: that is what the next try starts from.
            if (!damaged)
                see(file.reading().favorites);
            // Nothing shown is lost at quit: what this panel added waits beside the file.
            if (access == FavoritesFile::Access::lastWrite)
                file.leavePending(additions());
            retryLater();
        }
    }
    // Taken in from beside the file, they are new to whoever shows the list even when the merge
    // changes nothing more.
    if (tookIn && favorites == shown)
        emit favoritesChanged(shown);
    else
        adopt(favorites);
}

// Favorites that other panels added and left beside the file, as additions of this store's.
bool FavoritesStore::takeIn(const QStringList &additions)
{
    bool tookIn = false;
    for (const QString &favorite : additions) {
        if (!listed.contains(favorite) && !removed.contains(favorite)) {
            shown.append(favorite);
            listed.insert(favorite);
            added.insert(favorite);
            tookIn = true;
        }
    }
    return tookIn;
}

QStringList FavoritesStore::additions() const
{
    QStringList additions;
    for (const QString &favorite : shown) {
        if (added.contains(favorite))
            additions.append(favorite);
    }
    return additions;
}

// A file that lost the list this store last saw in it says nothing about the favorites.
bool FavoritesStore::isDamage(const FavoritesFile &file) const
{
    return !seenList.isEmpty() && file.isDamaged();
}

void FavoritesStore::see(const QStringList &inFile)
{
    seenList = inFile;
    seen = setOf(inFile);
}

// This list merged with inFile, the file's list now, over the list last seen: the file's order,
// then what only this list holds, then each favorite moved here placed after the one before it
// here, so that a move is of that favorite alone and undoes none made elsewhere.
QStringList FavoritesStore::merged(const QStringList &inFile) const
{
    const QSet<QString> fileSet = setOf(inFile);
    QStringList favorites;
    favorites.reserve(shown.size() + inFile.size());
    for (const QString &favorite : inFile) {
        if (!removed.contains(favorite) && (listed.contains(favorite) || !seen.contains(favorite)))
            favorites.append(favorite);
    }
    for (const QString &favorite : shown) {
        if (!fileSet.contains(favorite) && (!seen.contains(favorite) || added.contains(favorite)))
            favorites.append(favorite);
    }
    if (!moved.isEmpty())
        placeMoved(favorites);
    return favorites;
}

void FavoritesStore::placeMoved(QStringList &favorites) const
{
    const QSet<QString> kept = setOf(favorites);
    for (int i = 0; i < shown.size(); ++i) {
        if (!moved.contains(shown.at(i)) || !kept.contains(shown.at(i)))
            continue;
        favorites.removeOne(shown.at(i));
        int before = i - 1;
        while (before >= 0 && !kept.contains(shown.at(before)))
            --before;
        favorites.insert(before < 0 ? 0 : favorites.indexOf(shown.at(before)) + 1, shown.at(i));
    }
}

void FavoritesStore::adopt(const QStringList &favorites)
{
    if (favorites == shown)
        return;
    shown = favorites;
    listed = setOf(favorites);
    emit favoritesChanged(shown);
}

void FavoritesStore::retryLater()
{
    if (!retryTimer.isActive())
        retryTimer.start();
}

void FavoritesStore::retry()
{
    if (!loaded)
        reload();
    else if (pending)
        save();
}
