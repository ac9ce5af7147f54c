// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesWatch_p.h"
#include "FavoritesIntervals_p.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The file's folder, or while that is missing its nearest existing ancestor.
QString watchedFolder(const QString &file)
{
    QString folder = QFileInfo(file).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

} // namespace

FavoritesWatch::FavoritesWatch(const QString &filePath, QObject *parent)
    : QObject(parent)
    , file(filePath)
    , existed(QFileInfo::exists(filePath))
{
    quiet.setSingleShot(true);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &FavoritesWatch::noticeChange);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &FavoritesWatch::noticeChange);
    connect(&quiet, &QTimer::timeout, this, &FavoritesWatch::settle);
    watch();
}

void FavoritesWatch::noticeChange()
{
    if (!quiet.isActive())
        burst.start();
    const FavoritesIntervals &intervals = FavoritesIntervals::current();
    const qint64 left = intervals.watchLongestWaitMs - burst.elapsed();
    quiet.start(int(std::max<qint64>(0, std::min<qint64>(intervals.watchQuietMs, left))));
}

// Watches afresh before changed() goes out, so that whatever changes after the reading that
// follows is seen again.
void FavoritesWatch::settle()
{
    watch();
    const bool exists = QFileInfo::exists(file);
    if (exists || existed)
        emit changed();
    existed = exists;
}

void FavoritesWatch::watch()
{
    const QStringList watched = watcher.files() + watcher.directories();
    if (!watched.isEmpty())
        watcher.removePaths(watched);
    QStringList paths;
    if (QFileInfo::exists(file))
        paths.append(file);
    const QString folder = watchedFolder(file);
    if (QFileInfo(folder).isDir())
        paths.append(folder);
    if (!paths.isEmpty())
        watcher.addPaths(paths);
}
