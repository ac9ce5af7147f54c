// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESFILE_P_H
#define FAVORITESFILE_P_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The favorites file at one moment: its bytes, read once, and QSettings' reading of them.
// QSettings works on private copies in a scratch folder, so that its in-process cache of the
// real file, which trusts size and modification time, never stands in for what is on disk,
// and so that a save can check the whole new file before it takes the real one's place.
// The copies leave out every line that QSettings would deserialize with QDataStream, which a
// corrupt file can make abort the process: such a key reads as missing and the next save drops it.
class FavoritesFile
{
public:
    // Reads path: nothing (no favorites) unless it is a regular file of a sane size.
    explicit FavoritesFile(const QString &path);

    // The stored favorites: the non-empty values of the keys Favorites<n> that exist for
    // 1 <= n <= Number, by ascending n, each path once (the first time it appears).
    QStringList favorites() const { return stored; }

    // Writes the file with Number and Favorites1 ... set to favorites and every other key kept,
    // unless that is exactly what it holds. A write that cannot be done whole changes nothing.
    void save(const QStringList &favorites) const;

private:
    QByteArray contentsWith(const QStringList &favorites) const;

    QString path;
    QByteArray bytes;
    QByteArray readable;
    QStringList stored;
    QTemporaryDir scratch;
};

#endif // FAVORITESFILE_P_H
