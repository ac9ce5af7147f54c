// SPDX-License-Identifier: BSD-3-Clause
#include "FileSystemView.h"
#include "FileSystemViewForm_p.h"
#include "ItemKinds_p.h"
#include "ItemLabel_p.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

namespace {
const char computerLabel[] = QT_TRANSLATE_NOOP("FileSystemView", "This Computer");
constexpr int pollIntervalMs = 1000;
}

void FileSystemView::InitComputerItem()
{
    computerItem = NewTreeWidgetItem(QLatin1String(computerLabel), tr(computerLabel),
                                     ItemKind::computer, nullptr);
    const QFileInfoList drives = QDir::drives();
    for (const QFileInfo &drive : drives) {
        const QString root = drive.absolutePath();
        QTreeWidgetItem *driveItem = NewTreeWidgetItem(root, ItemLabel::ofPath(root), ItemKind::disk, computerItem);
        AddChildItem(root, driveItem);
    }
    computerItem->setExpanded(true);
}

void FileSystemView::StartFolderChecked()
{
    folderCheckTimer.start(pollIntervalMs);
}

void FileSystemView::StopFolderChecked()
{
    folderCheckTimer.stop();
}

void FileSystemView::slotFolderChecked()
{
    if (QDir::drives().count() == computerItem->childCount())
        return;

    ui->treeWidget->removeItemWidget(computerItem, 0);
    delete computerItem;
    // The new section's expansion runs slotItemExpanded, which lists the drives again.
    InitComputerItem();
}
