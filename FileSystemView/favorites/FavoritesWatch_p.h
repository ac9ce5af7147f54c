// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESWATCH_P_H
#define FAVORITESWATCH_P_H

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

/*
    Tells when the favorites file may have changed, as another panel or process saved it: the
    one thing the panel watches. A checked write replaces the file, which ends a watch on the
    file itself, so its folder is watched too, and after each change both are watched afresh,
    the file as it is now. While the folder does not exist, its nearest existing ancestor
    stands in, so that the folder's coming back is seen.

    Changes come in bursts (a save replaces the file and makes and removes its lock files):
    changed() follows once a burst has been quiet for a moment, or a little while after it
    began if it goes on. Nothing follows while the file neither exists nor existed before.
*/
class FavoritesWatch : public QObject
{
    Q_OBJECT

public:
    FavoritesWatch(const QString &filePath, QObject *parent);

signals:
    void changed();

private:
    void noticeChange();
    void settle();
    void watch();

    const QString file;
    bool existed;
    QFileSystemWatcher watcher;
    QTimer quiet;
    QElapsedTimer burst;
};

#endif // FAVORITESWATCH_P_H
