// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESSTORE_P_H
#define FAVORITESSTORE_P_H

#include "FavoritesFile_p.h"
#include "FavoritesLock_p.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

/*
    The favorites of one panel as a list, kept in step with the favorites file. A child of the
    panel (FavoritesStore::of finds it); the panel's section shows favorites() through
    favoritesChanged().

    Every change is shown at once and saved on the next turn of the event loop, all changes of
    one turn in one save. A save is a three-way merge under the file's lock: of the list this
    store last read or wrote, the list in the file now, and this list. What someone else removed
    from the file since leaves this list, unless this store added it since; what someone else
    added comes in; what this store removed or moved since stays removed or moved, whatever was
    added elsewhere meanwhile. A move is of one favorite, to after the one before it here: it
    undoes no move made elsewhere. A file that stands but lost its list (cut short, overwritten,
    its Number gone) is taken for the list last seen in it, until a change of this store's
    writes the merged list; Number=0, or the file removed, is a removal of all. A save that could
    not be made (lock held past its bound, file unreadable or not writable, disk full) is retried
    every few seconds and once more at destruction, then without the lock if its holder kept it
    through a whole wait; what this store added and that last save could not store is left
    beside the file for the next save of any panel. After a lock wait ran out, no later save
    waits for that lock again until it has been had. Nothing is reported: what is shown stays
    shown.
*/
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
