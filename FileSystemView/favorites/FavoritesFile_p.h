// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESFILE_P_H
#define FAVORITESFILE_P_H

#include "FavoritesFileSystem_p.h"
#include "FavoritesIni_p.h"
#include "FavoritesLock_p.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One transaction on the favorites file: it takes the lock, reads the file once within its
// bound, and writes it whole and checked. Nothing else touches the file. It lives for one read,
// or one read and one write; build no tree item and list no folder while it lives.
class FavoritesFile
{
public:
    enum class Access { readOnly, readWrite, lastWrite };

    // readOnly reads without the lock: a rename puts every version in place whole. readWrite
    // takes the lock first, waiting its whole bound unless its holder is taken for stuck (one that
    // kept it through a whole wait costs no second wait until it has been had again), and
    // telling holderStuck how it went; when
    // there is no lock to be had at all (a read-only folder), it goes on without. lastWrite, the
    // panel's last chance, goes on without the lock also when its holder kept it through a whole
    // wait: the lock is advisory, every save holds it for milliseconds, and a holder stuck that
    // long (stopped, in a debugger, hung on a dead share) writes nothing meanwhile.
    // Besides: whether to look for what panels left beside the file (pendingAdditions()). The
    // look lists the file's folder, so a save makes it only where a reading found something.
    enum class Besides { look, skip };
    FavoritesFile(const QString &filePath, Access access, bool &holderStuck, Besides besides = Besides::look);
    ~FavoritesFile();
    FavoritesFile(const FavoritesFile &) = delete;
    FavoritesFile &operator=(const FavoritesFile &) = delete;

    // False when the file could not be read whole: then its reading says nothing, and nothing
    // may be written.
    bool isRead() const { return read; }
    const FavoritesIni::Reading &reading() const { return document->reading(); }
    // Whether the file stands but holds no list, short of saying Number=0: cut short, overwritten
    // or never finished. A file that is gone is no damage: someone removed it.
    bool isDamaged() const;

    // Stores favorites as Number and Favorites1 ..., every other line kept byte for byte;
    // nothing is written when the file holds them exactly. A file that is not a favorites file,
    // or one that cannot take them in place, is first kept aside whole as
    // "<file>.damaged-<time>" and then replaced by a file of the favorites alone. True when the
    // file holds them afterwards.
    bool write(const QStringList &favorites);

    // The favorites that panels which could not store them before they went left beside the
    // file, as "<file>.pending-<pid>-<n>" (written exclusively, this user's alone): a write()
    // that stores them removes those files. Empty unless looked for.
    const QStringList &pendingAdditions() const { return pending; }
    bool leavePending(const QStringList &additions) const;

private:
    void readPending();
    bool removePending() const;
    bool commit(const QByteArray &bytes, bool keepAside) const;

    QString path;
    std::unique_ptr<FavoritesLock> lock;
    FavoritesFileSystem::Contents contents;
    std::optional<FavoritesIni::Document> document;
    QStringList pending;
    QStringList pendingPaths;
    bool read = false;
};

#endif // FAVORITESFILE_P_H
