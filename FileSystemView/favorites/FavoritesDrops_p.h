// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESDROPS_P_H
#define FAVORITESDROPS_P_H

#include <QObject>
#include <QPoint>
#include <QList>
#include <QStringList>
#include <QUrl>

QT_BEGIN_NAMESPACE
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

/*
    Favorites by drag and drop. Folders dragged in as local file URLs (text/uri-list, which is
    also what Qt makes of Explorer's file drags) onto the Favorites section item or onto a
    favorite are asked to be added there: before the favorite when dropped on its upper half,
    after it on its lower half, at the end on the section item. Anything else (a file, a remote
    URL, a path that is no folder, a drop on another item) is refused, and the drag's cursor says
    so. A favorite dragged within the section is asked to move; dragged out of the panel, it
    carries its path as a text/uri-list, offered for copying or linking only, so that no file
    manager moves the folder itself. Nothing else in the tree is dragged or changed by a drop.
    Owned by the tree and installed on its viewport as an event filter.
*/
class FavoritesDrops : public QObject
{
    Q_OBJECT

public:
    FavoritesDrops(QTreeWidget *treeWidget, QTreeWidgetItem *favoritesSection);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // index: where the first of paths goes in the section; the others follow it.
    void addRequested(const QStringList &paths, int index);
    // index: the favorite's place in the section once moved.
    void moveRequested(const QString &path, int index);

private:
    void pressed(const QMouseEvent &event);
    bool moved(const QMouseEvent &event);
    bool dragged(QDropEvent *event);
    void dropped(QDropEvent *event);
    void moveFavorite(const QString &favorite, int index);
    int dropIndex(const QPoint &pos) const;
    QStringList foldersIn(const QMimeData &data);
    QString favoriteIn(const QMimeData &data) const;

    QTreeWidget *tree;
    QTreeWidgetItem *section;
    // The favorite a left button went down on, and where.
    QString pressedFavorite;
    QPoint pressedAt;
    // What the drag's URLs were last found to be.
    QList<QUrl> checkedUrls;
    QStringList checkedFolders;
};

#endif // FAVORITESDROPS_P_H
