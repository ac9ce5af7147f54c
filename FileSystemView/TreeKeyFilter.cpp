// SPDX-License-Identifier: BSD-3-Clause
#include "TreeKeyFilter_p.h"

#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QTreeWidget>

namespace {

bool isOpenKey(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// index, then every row below it that has rows of its own, parents before their children.
// Rows without children stay out: expanding them would list a level that the key press
// never showed.
void appendListedBranch(const QAbstractItemModel &model, const QModelIndex &index,
                        QList<QPersistentModelIndex> *branch)
{
    branch->append(index);
    const int rows = model.rowCount(index);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model.index(row, 0, index);
        if (model.rowCount(child) > 0)
            appendListedBranch(model, child, branch);
    }
}

} // namespace

TreeKeyFilter::TreeKeyFilter(QTreeWidget *tree)
    : QObject(tree)
    , tree(tree)
{
}

bool TreeKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tree || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (isOpenKey(*key)) {
        openCurrentItem(*key);
        // Qt's handling goes on: the tree still emits activated() for hosts that use it.
        return false;
    }
    return key->key() == Qt::Key_Asterisk && expandListedBranch();
}

void TreeKeyFilter::openCurrentItem(const QKeyEvent &key)
{
    // A held key opens once.
    if (key.isAutoRepeat())
        return;
    if (QTreeWidgetItem *item = tree->currentItem())
        emit currentItemOpened(item, tree->currentColumn());
}

bool TreeKeyFilter::expandListedBranch()
{
    const QModelIndex current = tree->currentIndex();
    if (!current.isValid() || !tree->itemsExpandable())
        return false;
    // Taken before the first expansion, whose listing changes the rows below; an index whose
    // row a refresh removed becomes invalid and is passed over.
    QList<QPersistentModelIndex> branch;
    appendListedBranch(*tree->model(), current, &branch);
    for (const QPersistentModelIndex &index : qAsConst(branch)) {
        if (index.isValid())
            tree->expand(index);
    }
    return true;
}
