// SPDX-License-Identifier: BSD-3-Clause
#include "GoneFavorites_p.h"
#include "FolderTree_p.h"

#include <QEvent>
#include <QTreeWidget>

namespace {

bool isDrawnGone(const QTreeWidgetItem *favorite)
{
    return favorite->data(0, Qt::ForegroundRole).isValid();
}

} // namespace

GoneFavorites::GoneFavorites(QTreeWidget *treeWidget, QTreeWidgetItem *favoritesSection)
    : QObject(treeWidget)
    , tree(treeWidget)
    , section(favoritesSection)
{
    FolderTree::setListedHook(tree, [this](QTreeWidgetItem *item, bool isFolder) {
        if (item->parent() == section)
            showFavorite(item, !isFolder);
    });
    tree->installEventFilter(this);
}

bool GoneFavorites::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tree && event->type() == QEvent::PaletteChange)
        repaintGone();
    return QObject::eventFilter(watched, event);
}

void GoneFavorites::showFavorite(QTreeWidgetItem *favorite, bool isGone)
{
    if (isGone)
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
