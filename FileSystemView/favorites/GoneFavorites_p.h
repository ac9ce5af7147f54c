// SPDX-License-Identifier: BSD-3-Clause
#ifndef GONEFAVORITES_P_H
#define GONEFAVORITES_P_H

#include <QObject>

QT_BEGIN_NAMESPACE
class QBrush;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

// Draws a favorite whose folder does not exist, or is not a folder, in the palette's disabled text
// colour, as its own listing tells off the GUI thread; the item stays enabled and pressed like any
// other. Owned by the tree.
class GoneFavorites : public QObject
{
    Q_OBJECT

public:
    GoneFavorites(QTreeWidget *treeWidget, QTreeWidgetItem *favoritesSection);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFavorite(QTreeWidgetItem *favorite, bool isGone);
    void repaintGone();
    QBrush goneBrush() const;

    QTreeWidget *tree;
    QTreeWidgetItem *section;
};

#endif // GONEFAVORITES_P_H
