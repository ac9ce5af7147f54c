// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesEditing_p.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QTreeWidget>

namespace {

const char textContext[] = "FileSystemView";
const char removeText[] = QT_TRANSLATE_NOOP("FileSystemView", "Remove from Favorites");
const char moveUpText[] = QT_TRANSLATE_NOOP("FileSystemView", "Move Up");
const char moveDownText[] = QT_TRANSLATE_NOOP("FileSystemView", "Move Down");

QAction *addAction(QMenu *menu, const char *text)
{
    return menu->addAction(QCoreApplication::translate(textContext, text));
}

// Asks for the context menu as the Menu key does; outside Windows Qt makes a context menu
// event of the Menu key alone.
bool isMenuKey(const QKeyEvent &key)
{
    return key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
}

} // namespace

FavoritesEditing::FavoritesEditing(QTreeWidget *treeWidget, QTreeWidgetItem *favoritesSection)
    : QObject(treeWidget)
    , tree(treeWidget)
    , section(favoritesSection)
    , menu(new QMenu(treeWidget))
    , removeAction(addAction(menu, removeText))
    , moveUpAction(addAction(menu, moveUpText))
    , moveDownAction(addAction(menu, moveDownText))
{
    // Shown in the menu, and taken there while it is open; the tree's key is handled below.
    removeAction->setShortcut(QKeySequence::Delete);
    menu->insertSeparator(moveUpAction);
    connect(removeAction, &QAction::triggered, this, [this] {
        if (favoriteAt(menuFavorite))
            emit removeRequested(menuFavorite);
    });
    connect(moveUpAction, &QAction::triggered, this, [this] { moveMenuFavorite(-1); });
    connect(moveDownAction, &QAction::triggered, this, [this] { moveMenuFavorite(1); });
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
}

bool FavoritesEditing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        return openMenu(*static_cast<QContextMenuEvent *>(event), watched);
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (watched == tree && isMenuKey(*key)) {
            const QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint(), key->modifiers());
            return event->type() == QEvent::KeyPress && openMenu(request, tree);
        }
        if (watched != tree || !isRemoveKey(*key))
            break;
        // Claimed at the override as well, so that no shortcut of the host's takes the key.
        event->accept();
        // A held key removes one favorite, not every one that becomes current after it.
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            emit removeRequested(tree->currentItem()->toolTip(0));
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool FavoritesEditing::isFavorite(const QTreeWidgetItem *item) const
{
    return item && item->parent() == section;
}

QTreeWidgetItem *FavoritesEditing::favoriteAt(const QString &path) const
{
    for (int i = 0; i < section->childCount(); ++i) {
        if (section->child(i)->toolTip(0) == path)
            return section->child(i);
    }
    return nullptr;
}

bool FavoritesEditing::isRemoveKey(const QKeyEvent &key) const
{
    return key.matches(QKeySequence::Delete) && isFavorite(tree->currentItem());
}

// A mouse's menu comes to the viewport, at the pointer; the keyboard's to the tree, for the
// current item. Qt's scroll area passes the viewport's on to the tree as well.
bool FavoritesEditing::openMenu(const QContextMenuEvent &event, QObject *receiver)
{
    QTreeWidgetItem *favorite = nullptr;
    QPoint globalPos;
    if (receiver == tree->viewport()) {
        favorite = tree->itemAt(event.pos());
        globalPos = event.globalPos();
    } else if (receiver == tree && event.reason() != QContextMenuEvent::Mouse) {
        favorite = tree->currentItem();
        if (isFavorite(favorite)) {
            tree->scrollToItem(favorite);
            globalPos = tree->viewport()->mapToGlobal(tree->visualItemRect(favorite).center());
        }
    }
    if (!isFavorite(favorite))
        return false;
    popUpMenu(favorite, globalPos);
    return true;
}

void FavoritesEditing::popUpMenu(QTreeWidgetItem *favorite, const QPoint &globalPos)
{
    const int index = section->indexOfChild(favorite);
    menuFavorite = favorite->toolTip(0);
    moveUpAction->setEnabled(index > 0);
    moveDownAction->setEnabled(index < section->childCount() - 1);
    menu->popup(globalPos);
}

void FavoritesEditing::moveMenuFavorite(int offset)
{
    QTreeWidgetItem *favorite = favoriteAt(menuFavorite);
    if (!favorite)
        return;
    const int index = section->indexOfChild(favorite) + offset;
    if (index < 0 || index >= section->childCount())
        return;
    emit moveRequested(menuFavorite, index);
}
