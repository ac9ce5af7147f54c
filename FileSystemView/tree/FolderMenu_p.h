// SPDX-License-Identifier: BSD-3-Clause
#ifndef FOLDERMENU_P_H
#define FOLDERMENU_P_H

#include <QObject>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QAction;
class QContextMenuEvent;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

/*
    The context menu of a folder that is not a favorite (a Desktop folder, a drive, a folder
    below either or below a favorite): "Add to Favorites". The favorites' own menu is
    FavoritesEditing's; section items get none. Presses still emit before the menu opens. Owned
    by the tree and installed on it and on its viewport as an event filter.
*/
class FolderMenu : public QObject
{
    Q_OBJECT

public:
    // Section items stand for no folder; favoriteTest tells the paths already in Favorites.
    using ItemTest = std::function<bool(const QTreeWidgetItem *item)>;
    using PathTest = std::function<bool(const QString &path)>;

    FolderMenu(QTreeWidget *treeWidget, const ItemTest &sectionTest, const PathTest &favoriteTest);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void addRequested(const QString &path);

private:
    QTreeWidgetItem *folderFor(const QContextMenuEvent &event, QObject *receiver, QPoint *globalPos) const;
    bool offersAdding(const QTreeWidgetItem *item) const;

    QTreeWidget *tree;
    ItemTest isSection;
    PathTest isFavorite;
    QMenu *menu;
    QAction *addAction;
    // The folder the open menu is for: by path, since a refresh may replace its item meanwhile.
    QString menuFolder;
};

#endif // FOLDERMENU_P_H
