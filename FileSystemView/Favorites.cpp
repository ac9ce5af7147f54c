// SPDX-License-Identifier: BSD-3-Clause
#include "FileSystemView.h"
#include "FileSystemViewForm_p.h"
#include "FavoritesEditing_p.h"
#include "FavoritesFile_p.h"
#include "FavoritesFileAccess_p.h"
#include "FavoritesLocks_p.h"
#include "FavoritesWatch_p.h"
#include "GoneFavorites_p.h"
#include "ItemKinds_p.h"
#include "ItemLabel_p.h"

#include "GlobalClass.h"

#include <QHash>
#include <QLockFile>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>


namespace {

const char favoritesLabel[] = QT_TRANSLATE_NOOP("FileSystemView", "Favorites");
const QLatin1String configName("Favorites");
// Every process's panels take this lock around reading the file and writing it anew. It is
// not QSettings' own "<file>.lock", which the save takes inside it for other QSettings writers.
QString favoritesLockPath(const QString &path)
{
    return path + QLatin1String(".favorites-lock");
}

// Long enough for every other panel to finish a save; past it the host is not kept waiting and
// the save goes ahead as it would without a lock.
constexpr int lockTimeoutMs = 2000;
// Other QSettings writers hold their lock for a few milliseconds. A stale one that QLockFile
// cannot take over (an empty nested ".rmlock" of a writer killed while taking one over keeps
// it back for 30 s) must not cost every addition the whole wait.
constexpr int settingsLockTimeoutMs = 300;

// Both locks for one read and write of the favorites file.
class FavoritesFileGuard
{
public:
    explicit FavoritesFileGuard(const QString &path)
        : favoritesLock(favoritesLockPath(path), lockTimeoutMs)
        , settingsLock(path + QLatin1String(".lock"))
    {
        FavoritesLocks::removeAbandoned(path);
        settingsLock.tryLock(settingsLockTimeoutMs);
    }

private:
    FavoritesFileAccess::FileLock favoritesLock;
    QLockFile settingsLock;
};

QStringList favoritePaths(const QTreeWidgetItem *section)
{
    QStringList paths;
    paths.reserve(section->childCount());
    for (int i = 0; i < section->childCount(); ++i)
        paths.append(section->child(i)->toolTip(0));
    return paths;
}

QVector<QTreeWidgetItem *> expandedBelow(QTreeWidgetItem *item)
{
    QVector<QTreeWidgetItem *> expanded;
    if (item->isExpanded())
        expanded.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        expanded += expandedBelow(item->child(i));
    return expanded;
}

// Moves a favorite to index, its open branches open again. Taken out of the tree, the items
// lose their expansion; restoring it must not list the branches afresh.
void moveFavorite(QTreeWidgetItem *section, QTreeWidgetItem *favorite, int index)
{
    const QVector<QTreeWidgetItem *> expanded = expandedBelow(favorite);
    section->insertChild(index, section->takeChild(section->indexOfChild(favorite)));
    const QSignalBlocker quiet(section->treeWidget());
    for (QTreeWidgetItem *item : expanded)
        item->setExpanded(true);
}

// Puts the section's children in the order given, moving only those out of place.
void arrangeFavorites(QTreeWidgetItem *section, const QVector<QTreeWidgetItem *> &order)
{
    for (int i = 0; i < order.size(); ++i) {
        if (section->child(i) != order.at(i))
            moveFavorite(section, order.at(i), i);
    }
}

QVector<QTreeWidgetItem *> childrenOf(const QTreeWidgetItem *item)
{
    QVector<QTreeWidgetItem *> children;
    children.reserve(item->childCount());
    for (int i = 0; i < item->childCount(); ++i)
        children.append(item->child(i));
    return children;
}

// Brings the section to the file's order: the stored favorites first, those it lacks made by
// newFavorite, then those only the section shows, in its order.
void followStored(QTreeWidgetItem *section, const QStringList &stored,
                  const std::function<QTreeWidgetItem *(const QString &)> &newFavorite)
{
    const QVector<QTreeWidgetItem *> shown = childrenOf(section);
    QHash<QString, QTreeWidgetItem *> onlyShown;
    for (QTreeWidgetItem *favorite : shown)
        onlyShown.insert(favorite->toolTip(0), favorite);
    QVector<QTreeWidgetItem *> order;
    order.reserve(stored.size() + shown.size());
    for (const QString &path : stored) {
        QTreeWidgetItem *favorite = onlyShown.take(path);
        order.append(favorite ? favorite : newFavorite(path));
    }
    for (QTreeWidgetItem *favorite : shown) {
        if (onlyShown.contains(favorite->toolTip(0)))
            order.append(favorite);
    }
    arrangeFavorites(section, order);
}

} // namespace

void FileSystemView::InitFavoritesItem()
{
    favoritesItem = NewTreeWidgetItem(QLatin1String(favoritesLabel), tr(favoritesLabel),
                                      ItemKind::favorites, nullptr);
    new GoneFavorites(ui->treeWidget, favoritesItem);
    auto *editing = new FavoritesEditing(ui->treeWidget, favoritesItem);
    connect(editing, &FavoritesEditing::removeRequested, this, [this](const QString &path) {
        for (int i = 0; i < favoritesItem->childCount(); ++i) {
            if (favoritesItem->child(i)->toolTip(0) == path)
                delete favoritesItem->takeChild(i);
        }
        const FavoritesFileGuard guard(configurePath);
        FavoritesFile(configurePath).save(favoritePaths(favoritesItem));
    });
    connect(editing, &FavoritesEditing::moveRequested, this, [this](const QString &path, int index) {
        for (int i = 0; i < favoritesItem->childCount(); ++i) {
            if (favoritesItem->child(i)->toolTip(0) == path) {
                moveFavorite(favoritesItem, favoritesItem->child(i), index);
                break;
            }
        }
        const FavoritesFileGuard guard(configurePath);
        FavoritesFile(configurePath).save(favoritePaths(favoritesItem));
    });
    LoadFavorites();
}

// Loading is a save into the empty section: it takes in the stored favorites and rewrites the
// file only to drop duplicates, empty entries or a wrong count, so that a full disk cannot cost
// the list merely because the host started.
void FileSystemView::LoadFavorites()
{
    configurePath = GlobalClass::GetConfigurePath(configName);
    // Watched before the first reading, so that no save elsewhere falls between the two.
    auto *watch = new FavoritesWatch(configurePath, this);
    connect(watch, &FavoritesWatch::changed, this, [this] { SaveFavorites(); });
    SaveFavorites();
}

// Applies the section's favorites to the file as it stands now, not as this panel read it:
// others may have added favorites since, which are taken into the section and kept.
void FileSystemView::SaveFavorites()
{
    const FavoritesFileGuard guard(configurePath);
    const FavoritesFile file(configurePath);
    followStored(favoritesItem, file.favorites(), [this](const QString &path) {
        favoritesItem->setExpanded(true);
        QTreeWidgetItem *favorite = NewTreeWidgetItem(path, ItemLabel::ofPath(path),
                                                      ItemKind::folder, favoritesItem);
        AddChildItem(path, favorite);
        return favorite;
    });
    if (favoritesItem->childCount() > 0)
        file.save(favoritePaths(favoritesItem));
}

void FileSystemView::slotAddFavoritesItem(const QString &path)
{
    favoritesItem->setExpanded(true);
    // An empty path would list the process's current directory.
    if (path.isEmpty())
        return;

    for (int i = 0; i < favoritesItem->childCount(); ++i) {
        if (favoritesItem->child(i)->toolTip(0) == path)
            return;
    }

    QTreeWidgetItem *favorite = NewTreeWidgetItem(path, ItemLabel::ofPath(path),
                                                  ItemKind::folder, favoritesItem);
    AddChildItem(path, favorite);
    SaveFavorites();
}
