// SPDX-License-Identifier: BSD-3-Clause
#include "FileSystemView.h"
#include "FileSystemViewForm_p.h"
#include "FolderListing_p.h"
#include "ItemKinds_p.h"

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QStandardPaths>
#include <QTreeWidget>

using FolderListing::ListedFolder;

namespace {

QHash<QString, QIcon> &sharedIcons()
{
    static QHash<QString, QIcon> icons;
    return icons;
}

// Pixmaps must not outlive the application object.
void releaseSharedIcons()
{
    sharedIcons().clear();
}

// One icon per kind, shared by every item of that kind: the same image from the same path.
QIcon kindIcon(const QString &kind)
{
    QHash<QString, QIcon> &icons = sharedIcons();
    const auto found = icons.constFind(kind);
    if (found != icons.cend())
        return *found;
    const QIcon icon(ItemKind::iconPath(kind));
    // Not kept while the host's resources are missing: it may register them later.
    if (icon.isNull())
        return icon;
    if (icons.isEmpty())
        qAddPostRoutine(releaseSharedIcons);
    icons.insert(kind, icon);
    return icon;
}

void setAttributes(QTreeWidgetItem *item, const QString &path, const QString &text, const QIcon &icon)
{
    item->setText(0, text);
    item->setToolTip(0, path);
    item->setIcon(0, icon);
}

// The listed folders as new "folder" items, in their order.
QList<QTreeWidgetItem *> folderItems(const QVector<ListedFolder> &folders)
{
    QList<QTreeWidgetItem *> items;
    if (folders.isEmpty())
        return items;
    // Copies of one blank item share its icon and attribute storage until their own text and
    // tool tip are set, which spares most of the set-up of each new item.
    QTreeWidgetItem blank(QTreeWidgetItem::Type);
    setAttributes(&blank, QString(), QString(), kindIcon(ItemKind::folder));
    items.reserve(folders.size());
    for (const ListedFolder &folder : folders) {
        auto *item = new QTreeWidgetItem(blank);
        item->setText(0, folder.name);
        item->setToolTip(0, folder.path);
        items.append(item);
    }
    return items;
}

// An empty path would list the process's current directory.
QVector<ListedFolder> listedSubfolders(const QString &path)
{
    return path.isEmpty() ? QVector<ListedFolder>() : FolderListing::subfolders(path);
}

bool showsListing(const QTreeWidgetItem *item, const QVector<ListedFolder> &folders)
{
    if (item->childCount() != folders.size())
        return false;
    for (int i = 0; i < folders.size(); ++i) {
        if (item->child(i)->toolTip(0) != folders.at(i).path)
            return false;
    }
    return true;
}

QHash<QString, int> listingPositions(const QVector<ListedFolder> &folders)
{
    QHash<QString, int> listedAt;
    listedAt.reserve(folders.size());
    for (int i = 0; i < folders.size(); ++i)
        listedAt.insert(folders.at(i).path, i);
    return listedAt;
}

// Removes the children from index on that stand for no folder listed at index or later.
void removeStaleChildren(QTreeWidgetItem *item, int index, const QHash<QString, int> &listedAt)
{
    while (index < item->childCount() && listedAt.value(item->child(index)->toolTip(0), -1) < index)
        delete item->takeChild(index);
}

// Walks the listing in order: a child that stays is passed, the new folders before it are
// inserted, and the children of folders listed nowhere from there on are removed.
void mergeListing(QTreeWidgetItem *item, const QVector<ListedFolder> &folders)
{
    const QHash<QString, int> listedAt = listingPositions(folders);
    const int listed = int(folders.size());
    int index = 0;
    while (index < listed) {
        removeStaleChildren(item, index, listedAt);
        if (index < item->childCount() && item->child(index)->toolTip(0) == folders.at(index).path) {
            ++index;
            continue;
        }
        // The folders up to the next child that stays are new, inserted in one go.
        const int end = index < item->childCount() ? listedAt.value(item->child(index)->toolTip(0)) : listed;
        item->insertChildren(index, folderItems(folders.mid(index, end - index)));
        index = end;
    }
    while (item->childCount() > listed)
        delete item->takeChild(listed);
}

// Makes item's children stand for the listed folders, in their order. The child of a folder
// that is still listed stays, and with it its expanded state and the items below it; the
// others go with their branches; new folders get new items.
void showListing(QTreeWidgetItem *item, const QVector<ListedFolder> &folders)
{
    // Spares the comparisons on a first listing, and every change of the tree on an unchanged one.
    if (item->childCount() == 0)
        item->addChildren(folderItems(folders));
    else if (!showsListing(item, folders))
        mergeListing(item, folders);
}

// Lists the subfolders of each child afresh, one level ahead, and goes on in the same way
// below every child that is expanded, so that each visible folder shows the right arrow.
void refreshBelowChildren(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        showListing(child, listedSubfolders(child->toolTip(0)));
        // isExpanded() asks the view, which costs more than the count.
        if (child->childCount() > 0 && child->isExpanded())
            refreshBelowChildren(child);
    }
}

} // namespace

QTreeWidgetItem *FileSystemView::NewTreeWidgetItem(const QString &path, const QString &text,
                                                   const QString &kind, QTreeWidgetItem *parent)
{
    auto *item = new QTreeWidgetItem(QTreeWidgetItem::Type);
    setAttributes(item, path, text, kindIcon(kind));
    if (parent)
        parent->addChild(item);
    else
        ui->treeWidget->addTopLevelItem(item);
    return item;
}

void FileSystemView::AddChildItem(const QString &path, QTreeWidgetItem *item)
{
    const QVector<ListedFolder> folders = FolderListing::subfolders(path);
    qDeleteAll(item->takeChildren());
    // One insertion: the tree's model and views handle the new rows once.
    item->addChildren(folderItems(folders));
}

void FileSystemView::slotItemExpanded(QTreeWidgetItem *item)
{
    if (!item->isExpanded())
        return;
    // The Favorites and This Computer section items stand for no folder: their children stay.
    if (item != favoritesItem && item != computerItem)
        showListing(item, listedSubfolders(item->toolTip(0)));
    refreshBelowChildren(item);
}

void FileSystemView::InitDesktopItem()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    const QString desktopPath = locations.value(0);
    QTreeWidgetItem *desktopItem = NewTreeWidgetItem(desktopPath, tr("Desktop"), ItemKind::desktop, nullptr);
    // QDir would take an empty path for the current directory.
    if (desktopPath.isEmpty())
        return;

    AddChildItem(desktopPath, desktopItem);
    desktopItem->setExpanded(true);
    // The tree's itemExpanded is not connected yet, and the desktop was listed just now: only
    // the level below its folders is still to be listed.
    refreshBelowChildren(desktopItem);
}
