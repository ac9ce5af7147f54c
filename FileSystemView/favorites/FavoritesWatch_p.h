// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESWATCH_P_H
#define FAVORITESWATCH_P_H

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when the favorites file may have changed, as another panel or process saved it: the file
// and its folder (or, while that is missing, its nearest ancestor) are watched, and changed()
// follows a burst of changes once it is quiet or has gone on for a while.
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
