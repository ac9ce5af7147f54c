// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESEDITING_P_H
#define FAVORITESEDITING_P_H

#include <QObject>
#include <QString>

QT_BEGIN_NAMESPACE
class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

/*
    What the user does to the favorites themselves: the context menu of a favorite, with
    "Remove from Favorites", "Move Up" and "Move Down", and the Delete key on the current
    favorite. The keyboard opens the menu for the current favorite with the Menu key or
    Shift+F10. Only the favorites, the section's own children, have them; every other item is
    left to Qt, as are presses, which still emit before a menu opens. Owned by the tree and
    installed on it and on its viewport as an event filter.

    The requests go out as signals with the favorite's path: whoever keeps the favorites carries
    them out and brings the section to the result. The menu's texts are translated once, here.
*/
class FavoritesEditing : public QObject
{
    Q_OBJECT

public:
    FavoritesEditing(QTreeWidget *treeWidget, QTreeWidgetItem *favoritesSection);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void removeRequested(const QString &path);
    // index: the favorite's place in the section once moved.
    void moveRequested(const QString &path, int index);

private:
    bool isFavorite(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *favoriteAt(const QString &path) const;
    bool isRemoveKey(const QKeyEvent &key) const;
    bool openMenu(const QContextMenuEvent &event, QObject *receiver);
    void popUpMenu(QTreeWidgetItem *favorite, const QPoint &globalPos);
    void moveMenuFavorite(int offset);

    QTreeWidget *tree;
    QTreeWidgetItem *section;
    QMenu *menu;
    QAction *removeAction;
    QAction *moveUpAction;
    QAction *moveDownAction;
    // The favorite the open menu is for: by path, since the file may change the section meanwhile.
    QString menuFavorite;
};

#endif // FAVORITESEDITING_P_H
