// SPDX-License-Identifier: BSD-3-Clause
#ifndef LIVEREFRESH_P_H
#define LIVEREFRESH_P_H

#include "ListingWorkers_p.h"
#include "SlowFileSystems_p.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>

QT_BEGIN_NAMESPACE
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

/*
    Keeps what the tree shows in step with the disk, with no press: on each tick of the drive
    poll, the folders of the rows on screen and of their parents are listed again, and each
    listing is applied when it comes, as an expansion's refresh is (items that stay keep their
    branches, expansion, current item and selection). The GUI thread never waits for them.

    Folders are listed again rather than watched: a watch holds a handle on the folder, which
    on Windows keeps others from renaming or deleting its parents, takes a per-user resource
    (inotify watches) for every folder, and hears nothing of changes made on another machine
    of a share. What is listed is bounded by the screen: the rows shown and their parents, at
    most maxFoldersPerTick. Folders on network shares, FUSE and removable media are listed at
    most every defaultSlowIntervalMs, and none of a file system while one of its listings is still
    outstanding; no folder is listed again while its last listing is. Nothing is listed while
    the tree is hidden or its window minimized, or when no tick comes. Owned by the tree.
*/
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

protected:
    void customEvent(QEvent *event) override;

private:
    QStringList dueFolders(qint64 now);
    QVector<QTreeWidgetItem *> shownFolders() const;
    bool isFolderItem(const QTreeWidgetItem *item) const;
    bool isDue(const QString &path, const QString &fileSystem, qint64 now) const;
    void startAll(const QStringList &paths);
    void applyArrived();
    void listNewChildren(QTreeWidgetItem *item, const QSet<const QTreeWidgetItem *> &before);

    QTreeWidget *tree;
    SectionTest isSection;
    SlowFileSystems slowFileSystems;
    QHash<QString, ListingWorkers::ListingPtr> outstanding;
    // Folders on slow file systems, by path: their file system and when they were last listed.
    QHash<QString, QPair<QString, qint64>> slowListed;
    QElapsedTimer clock;
    int startedInTick = 0;
    int slowIntervalMs = defaultSlowIntervalMs;
};

#endif // LIVEREFRESH_P_H
