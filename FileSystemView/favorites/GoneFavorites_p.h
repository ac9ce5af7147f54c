// SPDX-License-Identifier: BSD-3-Clause
#ifndef GONEFAVORITES_P_H
#define GONEFAVORITES_P_H

#include <QObject>

QT_BEGIN_NAMESPACE
class QBrush;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

/*
    Draws a favorite whose folder does not exist, or is not a folder, in the palette's disabled
    text colour. Whether it is gone is seen when the favorite is listed (when it comes into the
    section, when the section or the favorite is expanded, when it is pressed), by the listing
    itself, off the GUI thread: a favorite on a share that does not answer is not taken for
    gone. The item stays enabled, so that it is pressed, and emits, like any other; its tool tip
    is untouched. Owned by the tree.
*/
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
