// SPDX-License-Identifier: BSD-3-Clause
#ifndef TREEKEYFILTER_P_H
#define TREEKEYFILTER_P_H

#include <QObject>

QT_BEGIN_NAMESPACE
class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

// The folder tree's keys that Qt's own handling gets wrong for a tree that lists one level ahead:
// Return and Enter open the current item as a press does; '*' expands what is listed below it,
// with a bound of work per press, and a held key acts once. Owned by the tree, as its event filter.
class TreeKeyFilter : public QObject
{
    Q_OBJECT

public:
    explicit TreeKeyFilter(QTreeWidget *treeWidget);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void currentItemOpened(QTreeWidgetItem *item, int column);

private:
    void openCurrentItem(const QKeyEvent &key);
    bool isAsteriskRepeat(const QKeyEvent &key) const;
    bool expandListedBranch();

    QTreeWidget *tree;
    // When '*' was last released, by the key events' own clock; 0 when unknown.
    quint64 asteriskReleasedAt = 0;
};

#endif // TREEKEYFILTER_P_H
