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

// Keeps what the tree shows in step with the disk: on each tick of the drive poll, the folders on
// screen and their parents are listed again (at most maxFoldersPerTick; those on shares, FUSE and
// removable media at most every defaultSlowIntervalMs), and each listing is applied when it comes,
// as an expansion's refresh is. Listed again rather than watched: a watch's handle keeps Windows
// from renaming a folder's parents. Owned by the tree.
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
