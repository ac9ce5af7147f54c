// SPDX-License-Identifier: BSD-3-Clause
#ifndef FOLDERTREE_P_H
#define FOLDERTREE_P_H

#include "ListingWorkers_p.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

namespace FolderTree {

// Lists the subfolders of each of items, which belong to tree, side by side: what AddChildItem
// does for one item.
void listEach(QTreeWidget *tree, const QVector<QTreeWidgetItem *> &items);

// Called on the GUI thread whenever the listing of an item of tree's own folder is applied,
// late ones included, with whether its path is a folder at all. One per tree.
using ListedHook = std::function<void(QTreeWidgetItem *item, bool isFolder)>;
void setListedHook(QTreeWidget *tree, const ListedHook &hook);

// The refresh of an expanded item: its own subfolders listed again (not for a section item,
// which stands for no folder), then the level below its children, and so on below every
// child that is expanded.
void refreshExpanded(QTreeWidgetItem *item, bool isSection);

// The refresh of a pressed item: an expanded one is refreshed as on expansion; a collapsed
// one gets its own subfolders listed again, which its arrow shows, unless it is a section item.
void refreshPressed(QTreeWidgetItem *item, bool isSection);

// Shows listing, which is done and is of item's own folder, as a listing that came late is
// shown: the listed hook is told, and the items that stay keep their branches.
void applyListing(QTreeWidgetItem *item, const ListingWorkers::ListingPtr &listing);

// Moves child to index below item, with its open branches open and the current item, if it is
// in the branch, current again: for every move of a tree item.
void moveChild(QTreeWidgetItem *item, QTreeWidgetItem *child, int index);

// Finds an item again after a call that may have deleted it (or its tree).
class ItemGuard
{
public:
    explicit ItemGuard(QTreeWidgetItem *item);
    // The item, or null once it is gone.
    QTreeWidgetItem *item() const;

private:
    QPointer<QTreeWidget> tree;
    QPersistentModelIndex index;
};

} // namespace FolderTree

#endif // FOLDERTREE_P_H
