// SPDX-License-Identifier: BSD-3-Clause
#include "TreeKeyFilter_p.h"
#include "ListingWorkers_p.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QTreeWidget>

namespace {

bool isOpenKey(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// One press of '*' stops expanding once its expansions have started this many listings, or
// have run this long, so that no press, and no key held down, can hold the host for long or
// grow the tree without limit; the next press goes on from there.
constexpr quint64 listingsPerPress = 2000;
constexpr qint64 pressMs = 250;

// The collapsed rows that have rows of their own, from index down, level by level, so that a
// press that stops early has gone as deep everywhere; no more than one press can expand, each
// expansion being at least one listing. Rows without children stay out: expanding them would
// list a level that the key press never showed.
QList<QPersistentModelIndex> collapsedBranch(const QTreeView &tree, const QModelIndex &index)
{
    const QAbstractItemModel &model = *tree.model();
    QList<QPersistentModelIndex> collapsed;
    QList<QModelIndex> level({index});
    for (int i = 0; i < level.size() && quint64(collapsed.size()) < listingsPerPress; ++i) {
        const QModelIndex parent = level.at(i);
        if (!tree.isExpanded(parent))
            collapsed.append(parent);
        const int rows = model.rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = model.index(row, 0, parent);
            if (model.rowCount(child) > 0)
                level.append(child);
        }
    }
    return collapsed;
}

} // namespace

TreeKeyFilter::TreeKeyFilter(QTreeWidget *treeWidget)
    : QObject(treeWidget)
    , tree(treeWidget)
{
}

bool TreeKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched != tree || !isKey)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (event->type() == QEvent::KeyRelease) {
        if (key->key() == Qt::Key_Asterisk)
            asteriskReleasedAt = key->timestamp();
        return false;
    }
    if (isOpenKey(*key)) {
        openCurrentItem(*key);
        // Qt's handling goes on: the tree still emits activated() for hosts that use it.
        return false;
    }
    if (key->key() != Qt::Key_Asterisk)
        return false;
    // A held key expands once; Qt's own handling must not see the repeats either.
    return isAsteriskRepeat(*key) || expandListedBranch();
}

bool TreeKeyFilter::isAsteriskRepeat(const QKeyEvent &key) const
{
    // Events made without a time (as Qt Test's are) carry 0, which tells nothing.
    return key.isAutoRepeat() || (key.timestamp() != 0 && key.timestamp() == asteriskReleasedAt);
}

void TreeKeyFilter::openCurrentItem(const QKeyEvent &key)
{
    // A held key opens once.
    if (key.isAutoRepeat())
        return;
    if (QTreeWidgetItem *item = tree->currentItem())
        emit currentItemOpened(item, tree->currentColumn());
}

bool TreeKeyFilter::expandListedBranch()
{
    const QModelIndex current = tree->currentIndex();
    if (!current.isValid() || !tree->itemsExpandable())
        return false;
    // Taken before the first expansion, whose listing changes the rows below; an index whose
    // row a refresh removed becomes invalid and is passed over.
    const QList<QPersistentModelIndex> branch = collapsedBranch(*tree, current);
    const quint64 listedBefore = ListingWorkers::startedCount();
    QElapsedTimer clock;
    clock.start();
    for (const QPersistentModelIndex &index : branch) {
        if (ListingWorkers::startedCount() - listedBefore >= listingsPerPress || clock.elapsed() >= pressMs)
            break;
        if (index.isValid())
            tree->expand(index);
    }
    return true;
}
