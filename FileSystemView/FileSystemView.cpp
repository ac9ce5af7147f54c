// SPDX-License-Identifier: BSD-3-Clause
#include "FileSystemView.h"
#include "FileSystemViewForm_p.h"
#include "FolderTree_p.h"
#include "LiveRefresh_p.h"
#include "TreeKeyFilter_p.h"

#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>

FileSystemView::FileSystemView(QWidget *parent)
    : QFrame(parent)
    , ui(new FileSystemViewForm)
    , favoritesItem(nullptr)
    , computerItem(nullptr)
{
    ui->setupForm(this);
    InitUI();
    connect(&folderCheckTimer, SIGNAL(timeout()), this, SLOT(slotFolderChecked()));
    // After the drive poll, which may have made the drives afresh.
    auto *refresh = new LiveRefresh(ui->treeWidget, [this](const QTreeWidgetItem *item) {
        return item == favoritesItem || item == computerItem;
    });
    connect(&folderCheckTimer, &QTimer::timeout, refresh, &LiveRefresh::tick);
}

FileSystemView::~FileSystemView()
{
    delete ui;
}

void FileSystemView::InitUI()
{
    ui->treeWidget->setHeaderLabel(QString());
    ui->treeWidget->header()->hide();
    ui->treeWidget->setObjectName(QStringLiteral("FileSystemTreeWidget"));

    InitFavoritesItem();
    InitDesktopItem();
    InitComputerItem();

    // Connected only now, so that the expansions made while building run no refresh.
    connect(ui->treeWidget, SIGNAL(itemPressed(QTreeWidgetItem*,int)),
            this, SLOT(slotItemPressed(QTreeWidgetItem*,int)));
    connect(ui->treeWidget, SIGNAL(itemExpanded(QTreeWidgetItem*)),
            this, SLOT(slotItemExpanded(QTreeWidgetItem*)));

    auto *keys = new TreeKeyFilter(ui->treeWidget);
    ui->treeWidget->installEventFilter(keys);
    connect(keys, SIGNAL(currentItemOpened(QTreeWidgetItem*,int)),
            this, SLOT(slotItemPressed(QTreeWidgetItem*,int)));
}

void FileSystemView::BindingConnectionsWithWidget(QWidget *fileView)
{
    connect(this, SIGNAL(sglOpenFileDirectory(QString)), fileView, SLOT(slotOpenFileDirectory(QString)));
    connect(fileView, SIGNAL(sglAddFavoritesItem(QString)), this, SLOT(slotAddFavoritesItem(QString)));
}

void FileSystemView::ConnectWithMainWindow(QWidget *mainWindow)
{
    connect(this, SIGNAL(sglSwitchToPreviousView()), mainWindow, SLOT(slotSwitchToPreviousView()));
}

void FileSystemView::slotItemPressed(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    const QPointer<FileSystemView> panel(this);
    const FolderTree::ItemGuard pressed(item);
    emit sglOpenFileDirectory(item->toolTip(0));
    // The host's slot may have deleted the panel, or the item (by processing a poll tick).
    item = panel ? pressed.item() : nullptr;
    if (item)
        FolderTree::refreshPressed(item, item == favoritesItem || item == computerItem);
}

void FileSystemView::on_pushButtonCloseDirTree_clicked()
{
    emit sglSwitchToPreviousView();
}
