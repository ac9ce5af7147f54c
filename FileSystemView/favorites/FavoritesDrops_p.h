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

// Favorites by drag and drop: local folders dropped onto the section or between favorites are asked
// to be added there, anything else is refused; a favorite dragged within the section is asked to
// move, and dragged out it carries its path for copying or linking. Owned by the tree, as an
// event filter on its viewport.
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
