#include "FileSystemView.h"
#include "FileSystemViewForm.h"
#include "FolderListing.h"
#include "ItemKinds.h"

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QStandardPaths>
#include <QTreeWidget>

namespace {

const QLatin1String iconPrefix(":/iconEx/fileSystem/");
const QLatin1String iconSuffix(".png");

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
    const QIcon icon(iconPrefix + kind + iconSuffix);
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
    if (!item->isExpanded() || item->childCount() == 0)
        return;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        AddChildItem(child->toolTip(0), child);
    }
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
    // The tree's itemExpanded is not connected yet: list the next level here.
    slotItemExpanded(desktopItem);
}
