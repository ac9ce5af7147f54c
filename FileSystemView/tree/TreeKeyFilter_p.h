// SPDX-License-Identifier: BSD-3-Clause
#ifndef TREEKEYFILTER_P_H
#define TREEKEYFILTER_P_H

#include <QObject>

QT_BEGIN_NAMESPACE
class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;
QT_END_NAMESPACE

/*
    The folder tree's keys that Qt's own handling gets wrong for a tree that lists one level
    ahead on each expansion. Owned by the tree and installed on it as an event filter.

    Return and Enter open the current item, as a press on it does. '*' expands the current item
    and the items listed below it at the key press, up to a bound of work per press; Qt's own
    walk would enter each level that those expansions list, and so read the whole disk, or loop
    for ever over a link to an ancestor. A key held down acts once: Qt marks most repeats, and a
    repeat it delivers as a press (as it does to a client too slow to see the server's release and
    press together) comes at the very time of the release before it. Every other key is left to Qt.
*/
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
