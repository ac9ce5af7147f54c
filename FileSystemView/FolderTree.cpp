#include "FileSystemView.h"
#include "FileSystemViewForm.h"
#include "ItemKinds.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QTreeWidget>

namespace {

const QLatin1String iconPrefix(":/iconEx/fileSystem/");
const QLatin1String iconSuffix(".png");
const QLatin1String shortcutSuffix("lnk");

bool isListedFolder(const QFileInfo &entry)
{
    if (!entry.isDir())
        return false;
    const QString name = entry.fileName();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return entry.suffix() != shortcutSuffix;
}

} // namespace

QTreeWidgetItem *FileSystemView::NewTreeWidgetItem(const QString &path, const QString &text,
                                                   const QString &kind, QTreeWidgetItem *parent)
{
    auto *item = new QTreeWidgetItem(QTreeWidgetItem::Type);
    item->setText(0, text);
    item->setToolTip(0, path);
    item->setIcon(0, QIcon(iconPrefix + kind + iconSuffix));
    if (parent)
        parent->addChild(item);
    else
        ui->treeWidget->addTopLevelItem(item);
    return item;
}

void FileSystemView::AddChildItem(const QString &path, QTreeWidgetItem *item)
{
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::NoFilter, QDir::NoSort);

    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *child = item->child(i);
        item->removeChild(child);
        delete child;
    }

    for (const QFileInfo &entry : entries) {
        if (isListedFolder(entry))
            NewTreeWidgetItem(entry.absoluteFilePath(), entry.fileName(), ItemKind::folder, item);
    }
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
