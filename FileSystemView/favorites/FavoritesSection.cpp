// SPDX-License-Identifier: BSD-3-Clause
#include "FileSystemView.h"
#include "FileSystemViewForm_p.h"
#include "FavoritesDrops_p.h"
#include "FavoritesEditing_p.h"
#include "FavoritesStore_p.h"
#include "FavoritesWatch_p.h"
#include "FolderMenu_p.h"
#include "FolderTree_p.h"
#include "GoneFavorites_p.h"
#include "ItemKinds_p.h"
#include "ItemLabel_p.h"

#include "GlobalClass.h"

#include <QHash>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>


namespace {

const char favoritesLabel[] = QT_TRANSLATE_NOOP("FileSystemView", "Favorites");
const QLatin1String configName("Favorites");

bool showsExactly(const QTreeWidgetItem *section, const QStringList &favorites)
{
    if (section->childCount() != favorites.size())
        return false;
    for (int i = 0; i < favorites.size(); ++i) {
        if (section->child(i)->toolTip(0) != favorites.at(i))
            return false;
    }
    return true;
}

QHash<QString, QTreeWidgetItem *> shownFavorites(const QTreeWidgetItem *section)
{
    QHash<QString, QTreeWidgetItem *> shown;
    for (int i = 0; i < section->childCount(); ++i)
        shown.insert(section->child(i)->toolTip(0), section->child(i));
    return shown;
}

// The favorites that the section has no item for yet, in their order.
QStringList unshownFavorites(const QTreeWidgetItem *section, const QStringList &favorites)
{
    const QHash<QString, QTreeWidgetItem *> shown = shownFavorites(section);
    QStringList unshown;
    for (const QString &path : favorites) {
        if (!shown.contains(path))
            unshown.append(path);
    }
    return unshown;
}

// Brings the section, which has an item for each of favorites, to them: the items of favorites
// no longer listed deleted, and those out of place moved.
void showFavorites(QTreeWidgetItem *section, const QStringList &favorites)
{
    if (showsExactly(section, favorites))
        return;
    QHash<QString, QTreeWidgetItem *> shown = shownFavorites(section);
    QVector<QTreeWidgetItem *> order;
    order.reserve(favorites.size());
    for (const QString &path : favorites)
        order.append(shown.take(path));
    qDeleteAll(shown);
    for (int i = 0; i < order.size(); ++i) {
        if (section->child(i) != order.at(i))
            FolderTree::moveChild(section, order.at(i), i);
    }
}

} // namespace

void FileSystemView::InitFavoritesItem()
{
    favoritesItem = NewTreeWidgetItem(QLatin1String(favoritesLabel), tr(favoritesLabel),
                                      ItemKind::favorites, nullptr);
    new GoneFavorites(ui->treeWidget, favoritesItem);
    LoadFavorites();
    // The user's removals and moves go to the store as the host's additions do.
    FavoritesStore *store = FavoritesStore::of(this);
    auto *editing = new FavoritesEditing(ui->treeWidget, favoritesItem);
    connect(editing, &FavoritesEditing::removeRequested, store, &FavoritesStore::remove);
    connect(editing, &FavoritesEditing::moveRequested, store, &FavoritesStore::move);
    // Every other folder offers to become one, as the host's signal adds it.
    auto *folderMenu = new FolderMenu(
        ui->treeWidget, [this](const QTreeWidgetItem *item) { return item == favoritesItem || item == computerItem; },
        [store](const QString &path) { return store->contains(path); });
    connect(folderMenu, &FolderMenu::addRequested, this, &FileSystemView::slotAddFavoritesItem);
    auto *drops = new FavoritesDrops(ui->treeWidget, favoritesItem);
    connect(drops, &FavoritesDrops::moveRequested, store, &FavoritesStore::move);
    // Added where they were dropped; one that is a favorite already stays where it is.
    connect(drops, &FavoritesDrops::addRequested, store, [store](const QStringList &paths, int index) {
        for (const QString &path : paths) {
            if (store->add(path))
                store->move(path, index++);
        }
    });
}

// The section follows the store's list, whoever changed it; a favorite new to the section is
// made and listed as slotAddFavoritesItem makes it.
void FileSystemView::LoadFavorites()
{
    configurePath = GlobalClass::GetConfigurePath(configName);
    auto *store = new FavoritesStore(configurePath, this);
    connect(store, &FavoritesStore::favoritesChanged, this, [this](const QStringList &favorites) {
        QVector<QTreeWidgetItem *> made;
        for (const QString &path : unshownFavorites(favoritesItem, favorites)) {
            // Opened for the first favorite, as an addition does; a section that the user has
            // closed stays closed when others' favorites come in.
            if (favoritesItem->childCount() == 0)
                favoritesItem->setExpanded(true);
            made.append(NewTreeWidgetItem(path, ItemLabel::ofPath(path), ItemKind::folder, favoritesItem));
        }
        showFavorites(favoritesItem, favorites);
        // Listed side by side once all are made, as an expansion lists its children.
        FolderTree::listEach(ui->treeWidget, made);
    });
    // Watched before the first reading, so that no save elsewhere falls between the two.
    auto *watch = new FavoritesWatch(configurePath, store);
    connect(watch, &FavoritesWatch::changed, store, &FavoritesStore::reload);
    store->reload();
}

// Hands the favorite that slotAddFavoritesItem has just shown to the store, which saves it on
// the next turn of the event loop.
void FileSystemView::SaveFavorites()
{
    FavoritesStore *store = FavoritesStore::of(this);
    const QSignalBlocker shownAlready(store);
    store->add(favoritesItem->child(favoritesItem->childCount() - 1)->toolTip(0));
}

void FileSystemView::slotAddFavoritesItem(const QString &path)
{
    favoritesItem->setExpanded(true);
    // An empty path would list the process's current directory.
    if (path.isEmpty() || FavoritesStore::of(this)->contains(path))
        return;

    QTreeWidgetItem *favorite = NewTreeWidgetItem(path, ItemLabel::ofPath(path),
                                                  ItemKind::folder, favoritesItem);
    AddChildItem(path, favorite);
    SaveFavorites();
}
