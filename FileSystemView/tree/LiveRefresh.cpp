// SPDX-License-Identifier: BSD-3-Clause
#include "LiveRefresh_p.h"
#include "FolderTree_p.h"

#include <QSet>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The drive poll ticks every second; past a few seconds without a tick, the host stopped it.
constexpr int ticksStoppedAfterMs = 3000;

int depthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (; item->parent(); item = item->parent())
        ++depth;
    return depth;
}

} // namespace

LiveRefresh::LiveRefresh(QTreeWidget *treeWidget, const SectionTest &sectionTest)
    : QObject(treeWidget)
    , tree(treeWidget)
    , isSection(sectionTest)
{
    clock.start();
    ticksStopped.setSingleShot(true);
    ticksStopped.setInterval(ticksStoppedAfterMs);
    connect(&ticksStopped, &QTimer::timeout, this, &LiveRefresh::stopWatching);
    ListingWorkers::addReceiver(this);
}

LiveRefresh::~LiveRefresh()
{
    ListingWorkers::removeReceiver(this);
}

void LiveRefresh::tick()
{
    if (!tree->isVisible() || tree->window()->isMinimized()) {
        stopWatching();
        return;
    }
    ticksStopped.start();
    applyArrived();
    startedInTick = 0;
    slowFileSystems.update();
    const QVector<QTreeWidgetItem *> shown = shownFolders();
    watchLocal(shown);
    startAll(dueFolders(shown, clock.elapsed()));
    applyArrived();
}

// The shown folders on local disks are watched; a mount hides what was watched at its point.
void LiveRefresh::watchLocal(const QVector<QTreeWidgetItem *> &shown)
{
    QStringList local;
    QStringList remounted;
    for (const QTreeWidgetItem *item : shown) {
        const QString path = item->toolTip(0);
        if (!slowFileSystems.slowFileSystemOf(path).isEmpty() || local.contains(path))
            continue;
        local.append(path);
        if (slowFileSystems.isRemounted(path))
            remounted.append(path);
    }
    watcher.watch(local, remounted);
}

void LiveRefresh::stopWatching()
{
    ticksStopped.stop();
    watcher.watch({});
}

// The shown folders to list on this tick, noting when those on slow file systems are listed:
// all but the watched ones.
QStringList LiveRefresh::dueFolders(const QVector<QTreeWidgetItem *> &shown, qint64 now)
{
    // Kept while outstanding: they tell which file system is busy.
    for (auto entry = slowListed.begin(); entry != slowListed.end();) {
        if (now - entry->second >= slowIntervalMs && !outstanding.contains(entry.key()))
            entry = slowListed.erase(entry);
        else
            ++entry;
    }
    QStringList due;
    const QSet<QString> watched = watcher.watched();
    for (const QTreeWidgetItem *item : shown) {
        const QString path = item->toolTip(0);
        const QString fileSystem = slowFileSystems.slowFileSystemOf(path);
        if (watched.contains(path) || !isDue(path, fileSystem, now) || due.contains(path))
            continue;
        if (!fileSystem.isEmpty())
            slowListed.insert(path, {fileSystem, now});
        due.append(path);
    }
    return due;
}

void LiveRefresh::customEvent(QEvent *event)
{
    if (event->type() == FolderWatcher::changedEvent()) {
        listChanged();
    } else if (event->type() == ListingWorkers::lateListingEvent()) {
        ListingWorkers::acknowledge(this);
        applyArrived();
    } else {
        QObject::customEvent(event);
    }
}

// A folder whose listing is outstanding may have been read before its change: it is listed
// again once that listing came.
void LiveRefresh::listChanged()
{
    const QStringList changed = watcher.takeChanged();
    if (!tree->isVisible())
        return;
    QStringList due;
    for (const QString &path : changed) {
        if (outstanding.contains(path))
            changedWhileListed.insert(path);
        else
            due.append(path);
    }
    startListings(due);
}

// The rows on screen and their parents, in the order of the rows.
QVector<QTreeWidgetItem *> LiveRefresh::shownFolders() const
{
    QVector<QTreeWidgetItem *> folders;
    QSet<const QTreeWidgetItem *> seen;
    const int bottom = tree->viewport()->height();
    for (QTreeWidgetItem *row = tree->itemAt(QPoint(0, 0)); row; row = tree->itemBelow(row)) {
        if (tree->visualItemRect(row).top() >= bottom)
            break;
        for (QTreeWidgetItem *item : {row->parent(), row}) {
            if (!item || !isFolderItem(item) || seen.contains(item))
                continue;
            if (folders.size() == maxFoldersPerTick)
                return folders;
            seen.insert(item);
            folders.append(item);
        }
    }
    return folders;
}

bool LiveRefresh::isFolderItem(const QTreeWidgetItem *item) const
{
    return !isSection(item) && !item->toolTip(0).isEmpty();
}

// A folder whose listing is outstanding waits for it; on a slow file system, so do all the
// folders of that file system, and each one is listed at most every slowIntervalMs.
bool LiveRefresh::isDue(const QString &path, const QString &fileSystem, qint64 now) const
{
    if (outstanding.contains(path))
        return false;
    if (fileSystem.isEmpty())
        return true;
    for (auto entry = outstanding.cbegin(); entry != outstanding.cend(); ++entry) {
        if (slowListed.value(entry.key()).first == fileSystem)
            return false;
    }
    const auto listed = slowListed.constFind(path);
    return listed == slowListed.cend() || now - listed->second >= slowIntervalMs;
}

// At most maxFoldersPerTick in a tick, with the new children of open folders that it brought.
void LiveRefresh::startAll(const QStringList &paths)
{
    const QStringList due = paths.mid(0, maxFoldersPerTick - startedInTick);
    startedInTick += due.size();
    startListings(due);
}

// Never waited for: each is applied when the workers tell it came.
void LiveRefresh::startListings(const QStringList &paths)
{
    const QVector<ListingWorkers::ListingPtr> started = ListingWorkers::startUnwaited(paths);
    for (int i = 0; i < paths.size(); ++i)
        outstanding.insert(paths.at(i), started.at(i));
}

void LiveRefresh::applyArrived()
{
    QHash<QString, ListingWorkers::ListingPtr> arrived;
    for (auto entry = outstanding.begin(); entry != outstanding.end();) {
        if (!entry.value()->isDone()) {
            ++entry;
            continue;
        }
        arrived.insert(entry.key(), entry.value());
        entry = outstanding.erase(entry);
    }
    if (arrived.isEmpty())
        return;
    applyToShown(arrived);
    QStringList again;
    for (auto path = changedWhileListed.begin(); path != changedWhileListed.end();) {
        if (outstanding.contains(*path)) {
            ++path;
            continue;
        }
        again.append(*path);
        path = changedWhileListed.erase(path);
    }
    startListings(again);
}

void LiveRefresh::applyToShown(const QHash<QString, ListingWorkers::ListingPtr> &arrived)
{
    // Deepest first: applying a listing changes nothing but the branch below its item.
    QVector<QTreeWidgetItem *> shown = shownFolders();
    std::stable_sort(shown.begin(), shown.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return depthOf(a) > depthOf(b);
    });
    for (QTreeWidgetItem *item : qAsConst(shown)) {
        const ListingWorkers::ListingPtr listing = arrived.value(item->toolTip(0));
        if (!listing)
            continue;
        const bool expanded = item->isExpanded();
        QSet<const QTreeWidgetItem *> before;
        for (int i = 0; expanded && i < item->childCount(); ++i)
            before.insert(item->child(i));
        FolderTree::applyListing(item, listing);
        if (expanded)
            listNewChildren(item, before);
    }
}

// A folder new in an open one gets its arrow now, not a tick later; those on slow file systems
// wait for their turn.
void LiveRefresh::listNewChildren(QTreeWidgetItem *item, const QSet<const QTreeWidgetItem *> &before)
{
    QStringList paths;
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        const QString path = child->toolTip(0);
        if (!before.contains(child) && !outstanding.contains(path)
            && slowFileSystems.slowFileSystemOf(path).isEmpty())
            paths.append(path);
    }
    startAll(paths);
}
