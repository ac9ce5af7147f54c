// SPDX-License-Identifier: BSD-3-Clause
#include "FolderMenu_p.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTreeWidget>

namespace {
const char addText[] = QT_TRANSLATE_NOOP("FileSystemView", "Add to Favorites");
}

FolderMenu::FolderMenu(QTreeWidget *treeWidget, const ItemTest &sectionTest, const PathTest &favoriteTest)
    : QObject(treeWidget)
    , tree(treeWidget)
    , isSection(sectionTest)
    , isFavorite(favoriteTest)
    , menu(new QMenu(treeWidget))
    , addAction(menu->addAction(QCoreApplication::translate("FileSystemView", addText)))
{
    connect(addAction, &QAction::triggered, this, [this] {
        if (!isFavorite(menuFolder))
            emit addRequested(menuFolder);
    });
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
}

bool FolderMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    QPoint globalPos;
    const QTreeWidgetItem *folder = folderFor(*static_cast<QContextMenuEvent *>(event), watched, &globalPos);
    if (!offersAdding(folder))
        return false;
    menuFolder = folder->toolTip(0);
    menu->popup(globalPos);
    return true;
}

// The pointer's item for a mouse's menu, which comes to the viewport; the current item for the
// keyboard's, which comes to the tree. Qt passes the viewport's on to the tree as well.
QTreeWidgetItem *FolderMenu::folderFor(const QContextMenuEvent &event, QObject *receiver, QPoint *globalPos) const
{
    if (receiver == tree->viewport()) {
        *globalPos = event.globalPos();
        return tree->itemAt(event.pos());
    }
    if (receiver != tree || event.reason() == QContextMenuEvent::Mouse)
        return nullptr;
    QTreeWidgetItem *current = tree->currentItem();
    if (current) {
        tree->scrollToItem(current);
        *globalPos = tree->viewport()->mapToGlobal(tree->visualItemRect(current).center());
    }
    return current;
}

bool FolderMenu::offersAdding(const QTreeWidgetItem *item) const
{
    return item && !isSection(item) && !item->toolTip(0).isEmpty() && !isFavorite(item->toolTip(0));
}
