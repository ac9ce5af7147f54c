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

// A favorite's context menu ("Remove from Favorites", "Move Up", "Move Down", also by the Menu key
// and Shift+F10) and the Delete key, asked for as signals with the favorite's path; every other
// item and every press are left to Qt. Owned by the tree, as an event filter on it and its viewport.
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
