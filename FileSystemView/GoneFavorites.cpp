// SPDX-License-Identifier: BSD-3-Clause
#include "GoneFavorites_p.h"

#include <QEvent>
#include <QFileInfo>
#include <QTreeWidget>

namespace {

bool isGone(const QTreeWidgetItem *favorite)
{
    return !QFileInfo(favorite->toolTip(0)).isDir();
}

// Turns the listing result of each direct child of the section into its foreground colour, which
// is also the only record that a favorite is gone; a palette change recolours just the items so
// marked.
bool isDrawnGone(const QTreeWidgetItem *favorite)
{
    return favorite->data(0, Qt::ForegroundRole).isValid();
}

} // namespace

GoneFavorites::GoneFavorites(QTreeWidget *tree, QTreeWidgetItem *section)
    : QObject(tree)
    , tree(tree)
    , section(section)
{
    connect(tree->model(), &QAbstractItemModel::rowsInserted, this, &GoneFavorites::showInserted);
    connect(tree, &QTreeWidget::itemExpanded, this, &GoneFavorites::showExpanded);
    tree->installEventFilter(this);
}

bool GoneFavorites::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tree && event->type() == QEvent::PaletteChange)
        repaintGone();
    return QObject::eventFilter(watched, event);
}

void GoneFavorites::showInserted(const QModelIndex &parent, int first, int last)
{
    // The section is a top-level item; QTreeWidget maps indexes to items only for subclasses.
    if (parent.isValid() && !parent.parent().isValid() && tree->topLevelItem(parent.row()) == section)
        showFavoritesFrom(first, last);
}

void GoneFavorites::showExpanded(QTreeWidgetItem *item)
{
    if (item == section)
        showFavoritesFrom(0, section->childCount() - 1);
    else if (item->parent() == section)
        showFavorite(item);
}

void GoneFavorites::showFavoritesFrom(int first, int last)
{
    for (int i = first; i <= last; ++i)
        showFavorite(section->child(i));
}

void GoneFavorites::showFavorite(QTreeWidgetItem *favorite)
{
    if (isGone(favorite))
        favorite->setForeground(0, goneBrush());
    else if (isDrawnGone(favorite))
        favorite->setData(0, Qt::ForegroundRole, QVariant());
}

QBrush GoneFavorites::goneBrush() const
{
    return tree->palette().brush(QPalette::Disabled, QPalette::Text);
}

// The colour was taken from the palette of its time; a new palette brings its own.
void GoneFavorites::repaintGone()
{
    for (int i = 0; i < section->childCount(); ++i) {
        QTreeWidgetItem *favorite = section->child(i);
        if (isDrawnGone(favorite))
            favorite->setForeground(0, goneBrush());
    }
}
