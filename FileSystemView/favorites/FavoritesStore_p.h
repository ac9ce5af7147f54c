// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESSTORE_P_H
#define FAVORITESSTORE_P_H

#include "FavoritesFile_p.h"
#include "FavoritesLock_p.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

// The favorites of one panel as a list, kept in step with the favorites file: each change is shown
// at once and saved at the end of the event loop's turn, as a three-way merge with the file under
// its lock, retried until it can be made. A child of the panel (FavoritesStore::of finds it).
class FavoritesStore : public QObject
{
    Q_OBJECT

public:
    // A store of the file at filePath, owned by panel; it reads nothing until reload().
    FavoritesStore(const QString &filePath, QObject *panel);
    // Saves what is still pending, one last try.
    ~FavoritesStore() override;

    // The store of panel, or null.
    static FavoritesStore *of(const QObject *panel);

    // In the order shown; no path twice, none empty.
    QStringList favorites() const { return shown; }
    bool contains(const QString &favorite) const { return listed.contains(favorite); }
    // Whether a change of this store's has not reached the file yet.
    bool isSavePending() const { return pending; }

    // Appends favorite as slotAddFavoritesItem does: nothing for an empty or a listed path. True
    // when appended.
    bool add(const QString &favorite);
    // Removes favorite. True when it was listed.
    bool remove(const QString &favorite);
    // Moves favorite to toIndex (clamped to the list). True when it moved.
    bool move(const QString &favorite, int toIndex);
    // Brings the list to the file as it is now, at the panel's start and after each change of the
    // file, through the same merge as a save. It writes only when this store's pending changes or
    // the favorites themselves need it (duplicates, empty entries, a wrong count), never to give
    // the file another text form. A file that could not be read is not taken for an empty list:
    // the reading is retried until it can be made.
    void reload();

signals:
    // The list changed: by this store's own operations, or by a merge with the file.
    void favoritesChanged(const QStringList &favorites);

private:
    void changed();
    void save(FavoritesFile::Access access = FavoritesFile::Access::readWrite);
    bool takeIn(const QStringList &additions);
    QStringList additions() const;
    bool isDamage(const FavoritesFile &file) const;
    void see(const QStringList &inFile);
    QStringList merged(const QStringList &inFile) const;
    void placeMoved(QStringList &favorites) const;
    void adopt(const QStringList &favorites);
    void retryLater();
    void retry();

    QString path;
    QStringList shown;
    QSet<QString> listed;
    // The list last read from or written to the file, and this store's changes since.
    QStringList seenList;
    QSet<QString> seen;
    QSet<QString> added;
    QSet<QString> removed;
    QSet<QString> moved;
    bool pending = false;
    bool loaded = false;
    // Whether the last reading found what panels left beside the file, for the save to take in.
    bool pendingBeside = false;
    // Whether the lock's holder kept it through a whole wait, and has not let it go since.
    bool lockHolderStuck = false;
    QTimer saveTimer;
    QTimer retryTimer;
};

#endif // FAVORITESSTORE_P_H
