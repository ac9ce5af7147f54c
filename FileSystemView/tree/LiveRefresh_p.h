// SPDX-License-Identifier: BSD-3-Clause
#ifndef LIVEREFRESH_P_H
#define LIVEREFRESH_P_H

#include "FolderWatcher_p.h"
#include "ListingWorkers_p.h"
#include "SlowFileSystems_p.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

QT_BEGIN_NAMESPACE
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

// Keeps what the tree shows in step with the disk: the folders on screen and their parents (at most
// maxFoldersPerTick) are listed again when they change, and each listing is applied when it comes,
// as an expansion's refresh is. On Linux the local ones are watched (FolderWatcher) while the drive
// poll ticks; the others are listed again on each tick (those on shares, FUSE and removable media
// at most every defaultSlowIntervalMs): on Windows a watch's handle keeps a folder's parents from
// being renamed. Owned by the tree.
class LiveRefresh : public QObject
{
    Q_OBJECT

public:
    // Section items stand for no folder, and are never listed.
    using SectionTest = std::function<bool(const QTreeWidgetItem *item)>;

    static constexpr int maxFoldersPerTick = 128;
    static constexpr int defaultSlowIntervalMs = 10000;

    LiveRefresh(QTreeWidget *treeWidget, const SectionTest &sectionTest);
    ~LiveRefresh() override;

    // Starts the listings that are due and applies those that have come.
    void tick();
    // How often a folder on a slow file system may be listed; tests shorten it.
    void setSlowInterval(int ms) { slowIntervalMs = ms; }
    // Whether changes of folder are heard of with no tick.
    bool isWatched(const QString &folder) const { return watcher.watched().contains(folder); }

protected:
    void customEvent(QEvent *event) override;

private:
    void watchLocal(const QVector<QTreeWidgetItem *> &shown);
    void stopWatching();
    QStringList dueFolders(const QVector<QTreeWidgetItem *> &shown, qint64 now);
    QVector<QTreeWidgetItem *> shownFolders() const;
    bool isFolderItem(const QTreeWidgetItem *item) const;
    bool isDue(const QString &path, const QString &fileSystem, qint64 now) const;
    void startAll(const QStringList &paths);
    void startListings(const QStringList &paths);
    void listChanged();
    void applyArrived();
    void applyToShown(const QHash<QString, ListingWorkers::ListingPtr> &arrived);
    void listNewChildren(QTreeWidgetItem *item, const QSet<const QTreeWidgetItem *> &before);

    QTreeWidget *tree;
    SectionTest isSection;
    SlowFileSystems slowFileSystems;
    FolderWatcher watcher{this};
    // Runs out once the ticks stop: the host stopped polling, and nothing stays watched.
    QTimer ticksStopped;
    QHash<QString, ListingWorkers::ListingPtr> outstanding;
    // Folders that changed while their listing was outstanding, listed again once it came.
    QSet<QString> changedWhileListed;
    // Folders on slow file systems, by path: their file system and when they were last listed.
    QHash<QString, QPair<QString, qint64>> slowListed;
    QElapsedTimer clock;
    int startedInTick = 0;
    int slowIntervalMs = defaultSlowIntervalMs;
};

#endif // LIVEREFRESH_P_H
