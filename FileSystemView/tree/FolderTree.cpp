// SPDX-License-Identifier: BSD-3-Clause
#include "FileSystemView.h"
#include "FileSystemViewForm_p.h"
#include "FolderItem_p.h"
#include "FolderListing_p.h"
#include "FolderTree_p.h"
#include "ItemKinds_p.h"
#include "ListingWorkers_p.h"

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <deque>
#include <vector>

using FolderListing::ListedFolder;
using ListingWorkers::ListingPtr;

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

// The listed folders as new "folder" items, in their order.
QList<QTreeWidgetItem *> folderItems(const QVector<ListedFolder> &folders)
{
    QList<QTreeWidgetItem *> items;
    if (folders.isEmpty())
        return items;
    const QIcon icon = kindIcon(ItemKind::folder);
    items.reserve(folders.size());
    for (const ListedFolder &folder : folders)
        items.append(new FolderItem(folder.path, icon));
    return items;
}

// The listing's order: by name, case aside, as QDir sorts with QDir::IgnoreCase.
bool listedBefore(const ListedFolder &a, const ListedFolder &b)
{
    return a.name().toLower() < b.name().toLower();
}

ListedFolder listedAt(const QTreeWidgetItem *item)
{
    return {FolderItem::pathOf(item)};
}

QTreeWidgetItem *childAt(const QTreeWidgetItem *item, const QString &path)
{
    for (int i = 0; i < item->childCount(); ++i) {
        if (FolderItem::pathOf(item->child(i)) == path)
            return item->child(i);
    }
    return nullptr;
}

bool showsListing(const QTreeWidgetItem *item, const QVector<ListedFolder> &folders)
{
    if (item->childCount() != folders.size())
        return false;
    for (int i = 0; i < folders.size(); ++i) {
        if (FolderItem::pathOf(item->child(i)) != folders.at(i).path)
            return false;
    }
    return true;
}

void appendExpanded(QTreeWidgetItem *item, QVector<QTreeWidgetItem *> *expanded)
{
    if (item->isExpanded())
        expanded->append(item);
    for (int i = 0; i < item->childCount(); ++i)
        appendExpanded(item->child(i), expanded);
}

bool isInBranch(const QTreeWidgetItem *item, const QTreeWidgetItem *branch)
{
    for (; item; item = item->parent()) {
        if (item == branch)
            return true;
    }
    return false;
}


// The children of folders still listed, by path; the others go with their branches.
QHash<QString, QTreeWidgetItem *> keepListedChildren(QTreeWidgetItem *item, const QVector<ListedFolder> &folders)
{
    QHash<QString, QTreeWidgetItem *> listed;
    listed.reserve(folders.size());
    for (const ListedFolder &folder : folders)
        listed.insert(folder.path, nullptr);
    for (int i = 0; i < item->childCount();) {
        const auto found = listed.find(FolderItem::pathOf(item->child(i)));
        if (found == listed.end() || *found) {
            delete item->takeChild(i);
            continue;
        }
        *found = item->child(i++);
    }
    return listed;
}

// Walks the listing in order: a child that stands for the folder is passed, one that stands
// further down is moved up (names equal but for case may change places between listings),
// and the new folders up to the next child that stays are inserted in one go.
void mergeListing(QTreeWidgetItem *item, const QVector<ListedFolder> &folders)
{
    const QHash<QString, QTreeWidgetItem *> kept = keepListedChildren(item, folders);
    const int listed = int(folders.size());
    int index = 0;
    while (index < listed) {
        const QString &path = folders.at(index).path;
        if (index < item->childCount() && FolderItem::pathOf(item->child(index)) == path) {
            ++index;
        } else if (QTreeWidgetItem *child = kept.value(path)) {
            FolderTree::moveChild(item, child, index++);
        } else {
            int end = index + 1;
            while (end < listed && !kept.value(folders.at(end).path))
                ++end;
            item->insertChildren(index, folderItems(folders.mid(index, end - index)));
            index = end;
        }
    }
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

QModelIndex indexOf(QTreeWidgetItem *item, const QAbstractItemModel &model)
{
    QTreeWidgetItem *parent = item->parent();
    if (!parent)
        return model.index(item->treeWidget()->indexOfTopLevelItem(item), 0);
    return model.index(parent->indexOfChild(item), 0, indexOf(parent, model));
}

QTreeWidgetItem *itemAt(const QTreeWidget &tree, const QModelIndex &index)
{
    if (!index.parent().isValid())
        return tree.topLevelItem(index.row());
    QTreeWidgetItem *parent = itemAt(tree, index.parent());
    return parent ? parent->child(index.row()) : nullptr;
}

// How long the GUI thread waits for a listing that has stopped stepping: a listing that
// steps is waited for to its end, however long. A local or responsive network folder steps
// every few microseconds, so this only separates a file system that stopped answering; it is
// short enough that a few stalled folders still let the host show its window within about a
// second, and long enough that a busy machine's scheduling does not cut a listing short.
constexpr int patienceMs = 150;
// Once a listing has been given up in the handling of an event, the next ones in that same
// handling are given up sooner: stalled folders mostly come in numbers, from one share.
constexpr int patienceAfterStallMs = 40;
bool stalledInThisEvent = false;

int patience()
{
    return stalledInThisEvent ? patienceAfterStallMs : patienceMs;
}

// So many listings run ahead of the one applied: side by side they take less time, a stalled one
// costs the others no wait, and the workers seldom run out of folders while the walk shows what
// they found. They are started startedTogether at a time, with one call to the workers.
constexpr int listingsAhead = 1024;
constexpr int startedTogether = 32;

// The listings of a walk over folders in a known order, each started up to listingsAhead before
// the walk takes it.
class ListingsAhead
{
public:
    explicit ListingsAhead(const QStringList &walkOrder)
        : order(walkOrder)
        , listings(walkOrder.size())
    {
        startAhead();
    }

    // The listing of path: the one started ahead, or a new one for a folder that the walk found
    // on its way; null for an empty path, which QDir would take for the current directory.
    ListingPtr take(const QString &path)
    {
        ListingPtr listing = takeStarted(path);
        if (!listing && !path.isEmpty())
            listing = ListingWorkers::start(path);
        startAhead();
        return listing;
    }

private:
    // The walk mostly takes the next folder of its order; it passes those that went from the tree
    // meanwhile, and takes those that came into it out of order.
    ListingPtr takeStarted(const QString &path)
    {
        const int at = taken < next && order.at(taken) == path ? taken : positionOf(path);
        if (at < taken || at >= next)
            return ListingPtr();
        taken = at + 1;
        return std::move(listings[at]);
    }

    // Looked up only once the walk left its order, which a changed tree makes it do.
    int positionOf(const QString &path)
    {
        if (positions.isEmpty()) {
            positions.reserve(order.size());
            for (int at = order.size() - 1; at >= 0; --at)
                positions.insert(order.at(at), at);
        }
        return positions.value(path, -1);
    }

    void startAhead()
    {
        if (next >= order.size() || next - taken > listingsAhead - startedTogether)
            return;
        const int end = std::min(int(order.size()), taken + listingsAhead);
        QStringList paths;
        QVector<int> startedAt;
        for (; next < end; ++next) {
            if (!order.at(next).isEmpty()) {
                paths.append(order.at(next));
                startedAt.append(next);
            }
        }
        const QVector<ListingPtr> started = ListingWorkers::start(paths);
        for (int i = 0; i < started.size(); ++i)
            listings[startedAt.at(i)] = started.at(i);
    }

    const QStringList order;
    std::vector<ListingPtr> listings; // by the position of their folders in order
    QHash<QString, int> positions;     // the first position of each folder in order
    int next = 0;
    int taken = 0;
};

bool isOpenFolder(const QTreeWidgetItem *item)
{
    // isExpanded() asks the view, which costs more than the count.
    return item->childCount() > 0 && item->isExpanded();
}

// The paths below item in the order that a refresh walks them: each child, then the open
// branch below it.
void appendOpenBranch(const QTreeWidgetItem *item, QStringList *paths)
{
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        paths->append(FolderItem::pathOf(child));
        if (isOpenFolder(child))
            appendOpenBranch(child, paths);
    }
}

QStringList openBranch(const QTreeWidgetItem *item)
{
    QStringList paths;
    appendOpenBranch(item, &paths);
    return paths;
}

} // namespace

namespace FolderTree {

// Taken out of the tree, the items lose their expansion and the current item its place;
// restoring them must not list the branches afresh.
void moveChild(QTreeWidgetItem *item, QTreeWidgetItem *child, int index)
{
    QVector<QTreeWidgetItem *> expanded;
    appendExpanded(child, &expanded);
    QTreeWidget *tree = item->treeWidget();
    QTreeWidgetItem *current = tree ? tree->currentItem() : nullptr;
    if (!isInBranch(current, child))
        current = nullptr;
    item->insertChild(index, item->takeChild(item->indexOfChild(child)));
    const QSignalBlocker quiet(tree);
    for (QTreeWidgetItem *open : qAsConst(expanded))
        open->setExpanded(true);
    if (current)
        tree->setCurrentItem(current);
}

/*
    The listings of one tree's items. An item's listing comes from a worker; a listing that
    does not come in time (patience()) leaves the item as it is, and is applied when it comes,
    as an expansion's refresh is applied. Owned by the tree; every tree item is touched on the
    GUI thread only.
*/
class TreeListings : public QObject
{
    Q_OBJECT

public:
    static TreeListings *of(QTreeWidget *tree);
    ~TreeListings() override;

    // The listing of the folder that item stands for (its path of record); null for an empty
    // path, which QDir would take for the current directory.
    static ListingPtr startFor(const QTreeWidgetItem *item);
    // Waits for listing, the one of item's folder, and gives its folders; false, with item
    // noted for when it comes, when it does not come in time. Null lists nothing.
    bool take(QTreeWidgetItem *item, const ListingPtr &listing, QVector<ListedFolder> *folders);
    // Lists item's own folder afresh when listItself, then the subfolders of each child, one
    // level ahead, and goes on in the same way below every child that is expanded, so that each
    // visible folder shows the right arrow. The listings of the open branch start first.
    void refreshBranch(QTreeWidgetItem *item, bool listItself);
    // Lists each item's own folder afresh, side by side.
    void listEach(const QVector<QTreeWidgetItem *> &items);
    void setListedHook(const ListedHook &hook) { listedHook = hook; }
    // Lists item's own folder with its links apart: its plain folders show at once, and each
    // link that leads to a folder shows once its own listing comes.
    void listWithLinksApart(QTreeWidgetItem *item);
    // Shows listing, which is done, below item, and tells the listed hook.
    void show(QTreeWidgetItem *item, const ListingPtr &listing);

protected:
    void customEvent(QEvent *event) override;

private:
    struct Late
    {
        ListingPtr listing;
        QVector<QTreeWidgetItem *> items; // compared only, never followed: they may be gone
    };
    // A link below parent whose listing, which tells whether it leads to a folder, came late.
    struct LateLink
    {
        ListingPtr listing;
        ItemGuard parent;
        ListedFolder link;
    };

    explicit TreeListings(QTreeWidget *treeWidget);
    bool waitFor(const ListingPtr &listing);
    QVector<ListedFolder> withLinks(QTreeWidgetItem *item, const ListingPtr &listing);
    void walkBelowChildren(QTreeWidgetItem *item, ListingsAhead &ahead);
    // Calls listed for each item whose listing came in time, once it shows it.
    void listEach(const QVector<QTreeWidgetItem *> &items, ListingsAhead &ahead,
                  const std::function<void(QTreeWidgetItem *)> &listed);
    void applyLateListings();
    void applyLateLinks();
    void appendWaiting(QTreeWidgetItem *item, const QHash<QString, Late> &arrived,
                       QVector<QTreeWidgetItem *> *waiting) const;

    QTreeWidget *tree;
    QHash<QString, Late> late;
    QVector<LateLink> lateLinks;
    ListedHook listedHook;
};

TreeListings::TreeListings(QTreeWidget *treeWidget)
    : QObject(treeWidget)
    , tree(treeWidget)
{
    ListingWorkers::addReceiver(this);
}

TreeListings::~TreeListings()
{
    ListingWorkers::removeReceiver(this);
}

TreeListings *TreeListings::of(QTreeWidget *tree)
{
    auto *listings = tree->findChild<TreeListings *>(QString(), Qt::FindDirectChildrenOnly);
    return listings ? listings : new TreeListings(tree);
}

ListingPtr TreeListings::startFor(const QTreeWidgetItem *item)
{
    const QString path = FolderItem::pathOf(item);
    return path.isEmpty() ? ListingPtr() : ListingWorkers::start(path);
}

bool TreeListings::take(QTreeWidgetItem *item, const ListingPtr &listing, QVector<ListedFolder> *folders)
{
    if (!listing) {
        folders->clear();
        if (listedHook)
            listedHook(item, false);
        return true;
    }
    const auto waiting = late.find(listing->path());
    if (waitFor(listing)) {
        *folders = withLinks(item, listing);
        if (waiting != late.end())
            waiting->items.removeOne(item);
        if (listedHook)
            listedHook(item, listing->isFolder());
        return true;
    }
    Late &entry = waiting != late.end() ? *waiting : late[listing->path()];
    entry.listing = listing;
    if (!entry.items.contains(item))
        entry.items.append(item);
    return false;
}

// Waits for listing within patience(); a listing given up makes the further ones of this event
// wait less.
bool TreeListings::waitFor(const ListingPtr &listing)
{
    if (ListingWorkers::wait(listing, patience()))
        return true;
    if (!stalledInThisEvent) {
        stalledInThisEvent = true;
        // Runs once the event loop takes over again, when the handling of this event is done.
        // Bound to the application, not to this tree, which the same handling may delete.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { stalledInThisEvent = false; });
    }
    return false;
}

// The folders of item's listing, and those of its links apart that lead to folders, side by
// side, in the listing's order; a link whose own listing does not come in time is shown below
// item once it comes.
QVector<ListedFolder> TreeListings::withLinks(QTreeWidgetItem *item, const ListingPtr &listing)
{
    QVector<ListedFolder> folders = listing->folders();
    const QVector<ListedFolder> &links = listing->links();
    if (links.isEmpty())
        return folders;
    std::vector<ListingPtr> resolving;
    resolving.reserve(links.size());
    for (const ListedFolder &link : links)
        resolving.push_back(ListingWorkers::start(link.path));
    for (int i = 0; i < links.size(); ++i) {
        if (!waitFor(resolving.at(i)))
            lateLinks.append({resolving.at(i), ItemGuard(item), links.at(i)});
        else if (resolving.at(i)->isFolder())
            folders.append(links.at(i));
    }
    std::stable_sort(folders.begin(), folders.end(), listedBefore);
    return folders;
}

void TreeListings::listWithLinksApart(QTreeWidgetItem *item)
{
    QVector<ListedFolder> folders;
    if (take(item, ListingWorkers::start(FolderItem::pathOf(item), true), &folders))
        showListing(item, folders);
}

void TreeListings::refreshBranch(QTreeWidgetItem *item, bool listItself)
{
    const ListingPtr own = listItself ? startFor(item) : ListingPtr();
    ListingsAhead ahead(openBranch(item));
    if (listItself) {
        QVector<ListedFolder> folders;
        // Its children stand in a folder that does not answer: they wait for it.
        if (!take(item, own, &folders))
            return;
        showListing(item, folders);
    }
    walkBelowChildren(item, ahead);
}

void TreeListings::walkBelowChildren(QTreeWidgetItem *item, ListingsAhead &ahead)
{
    QVector<QTreeWidgetItem *> children;
    children.reserve(item->childCount());
    for (int i = 0; i < item->childCount(); ++i)
        children.append(item->child(i));
    listEach(children, ahead, [this, &ahead](QTreeWidgetItem *child) {
        if (isOpenFolder(child))
            walkBelowChildren(child, ahead);
    });
}

void TreeListings::listEach(const QVector<QTreeWidgetItem *> &items)
{
    QStringList paths;
    paths.reserve(items.size());
    for (const QTreeWidgetItem *item : items)
        paths.append(FolderItem::pathOf(item));
    ListingsAhead ahead(paths);
    listEach(items, ahead, {});
}

void TreeListings::listEach(const QVector<QTreeWidgetItem *> &items, ListingsAhead &ahead,
                            const std::function<void(QTreeWidgetItem *)> &listed)
{
    for (QTreeWidgetItem *item : items) {
        QVector<ListedFolder> folders;
        if (!take(item, ahead.take(FolderItem::pathOf(item)), &folders))
            continue;
        showListing(item, folders);
        if (listed)
            listed(item);
    }
}

void TreeListings::show(QTreeWidgetItem *item, const ListingPtr &listing)
{
    if (listedHook)
        listedHook(item, listing->isFolder());
    showListing(item, withLinks(item, listing));
}

void TreeListings::customEvent(QEvent *event)
{
    if (event->type() == ListingWorkers::lateListingEvent())
        applyLateListings();
    else
        QObject::customEvent(event);
}

void TreeListings::applyLateListings()
{
    ListingWorkers::acknowledge(this);
    applyLateLinks();
    QHash<QString, Late> arrived;
    for (auto entry = late.begin(); entry != late.end();) {
        if (entry->listing->isDone()) {
            arrived.insert(entry.key(), *entry);
            entry = late.erase(entry);
        } else {
            ++entry;
        }
    }
    if (arrived.isEmpty())
        return;
    // Deepest first: applying a listing changes nothing but the branch below its item.
    QVector<QTreeWidgetItem *> waiting;
    appendWaiting(tree->invisibleRootItem(), arrived, &waiting);
    for (QTreeWidgetItem *item : qAsConst(waiting)) {
        show(item, arrived.value(FolderItem::pathOf(item)).listing);
        if (isOpenFolder(item))
            refreshBranch(item, false);
    }
}

// Each link that has come and leads to a folder gets its item, in the listing's order, and
// when its parent is expanded, the level below it, which its listing holds.
void TreeListings::applyLateLinks()
{
    for (int i = 0; i < lateLinks.size();) {
        if (!lateLinks.at(i).listing->isDone()) {
            ++i;
            continue;
        }
        const LateLink arrived = lateLinks.takeAt(i);
        QTreeWidgetItem *parent = arrived.parent.item();
        if (!parent || !arrived.listing->isFolder() || childAt(parent, arrived.link.path))
            continue;
        int index = 0;
        while (index < parent->childCount() && !listedBefore(arrived.link, listedAt(parent->child(index))))
            ++index;
        QTreeWidgetItem *child = folderItems({arrived.link}).constFirst();
        parent->insertChild(index, child);
        if (!parent->isExpanded())
            continue;
        if (listedHook)
            listedHook(child, true);
        showListing(child, arrived.listing->folders());
    }
}

// The items below item, children before their parents, that are still in the tree and wait
// for a listing of their own folder that has arrived.
void TreeListings::appendWaiting(QTreeWidgetItem *item, const QHash<QString, Late> &arrived,
                                 QVector<QTreeWidgetItem *> *waiting) const
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        appendWaiting(child, arrived, waiting);
        const auto found = arrived.constFind(FolderItem::pathOf(child));
        if (found != arrived.cend() && found->items.contains(child))
            waiting->append(child);
    }
}

void listEach(QTreeWidget *tree, const QVector<QTreeWidgetItem *> &items)
{
    if (!items.isEmpty())
        TreeListings::of(tree)->listEach(items);
}

void setListedHook(QTreeWidget *tree, const ListedHook &hook)
{
    TreeListings::of(tree)->setListedHook(hook);
}

void applyListing(QTreeWidgetItem *item, const ListingPtr &listing)
{
    TreeListings::of(item->treeWidget())->show(item, listing);
}

void refreshExpanded(QTreeWidgetItem *item, bool isSection)
{
    if (!item->isExpanded())
        return;
    TreeListings::of(item->treeWidget())->refreshBranch(item, !isSection);
}

void refreshPressed(QTreeWidgetItem *item, bool isSection)
{
    if (item->isExpanded()) {
        refreshExpanded(item, isSection);
        return;
    }
    if (isSection || !item->treeWidget())
        return;
    TreeListings *listings = TreeListings::of(item->treeWidget());
    QVector<ListedFolder> folders;
    if (listings->take(item, TreeListings::startFor(item), &folders))
        showListing(item, folders);
}

ItemGuard::ItemGuard(QTreeWidgetItem *item)
    : tree(item->treeWidget())
    , index(tree ? indexOf(item, *tree->model()) : QModelIndex())
{
}

QTreeWidgetItem *ItemGuard::item() const
{
    return tree && index.isValid() ? itemAt(*tree, index) : nullptr;
}

} // namespace FolderTree

using FolderTree::TreeListings;

QTreeWidgetItem *FileSystemView::NewTreeWidgetItem(const QString &path, const QString &text,
                                                   const QString &kind, QTreeWidgetItem *parent)
{
    auto *item = new FolderItem(path, text, kindIcon(kind));
    if (parent)
        parent->addChild(item);
    else
        ui->treeWidget->addTopLevelItem(item);
    return item;
}

void FileSystemView::AddChildItem(const QString &path, QTreeWidgetItem *item)
{
    TreeListings *listings = TreeListings::of(ui->treeWidget);
    QVector<ListedFolder> folders;
    // A listing that does not come in time leaves the item as it is until it comes.
    if (!listings->take(item, ListingWorkers::start(path), &folders))
        return;
    qDeleteAll(item->takeChildren());
    // One insertion: the tree's model and views handle the new rows once.
    item->addChildren(folderItems(folders));
}

void FileSystemView::slotItemExpanded(QTreeWidgetItem *item)
{
    // The Favorites and This Computer section items stand for no folder: their children stay.
    FolderTree::refreshExpanded(item, item == favoritesItem || item == computerItem);
}

void FileSystemView::InitDesktopItem()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    const QString desktopPath = locations.value(0);
    QTreeWidgetItem *desktopItem = NewTreeWidgetItem(desktopPath, tr("Desktop"), ItemKind::desktop, nullptr);
    // QDir would take an empty path for the current directory.
    if (desktopPath.isEmpty())
        return;

    // As AddChildItem, but a link on the Desktop to a share that stopped answering holds only
    // itself, never the Desktop's own folders.
    TreeListings::of(ui->treeWidget)->listWithLinksApart(desktopItem);
    desktopItem->setExpanded(true);
    // The tree's itemExpanded is not connected yet, and the desktop was listed just now: only
    // the level below its folders is still to be listed.
    TreeListings::of(ui->treeWidget)->refreshBranch(desktopItem, false);
}

#include "FolderTree.moc"
