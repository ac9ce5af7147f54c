// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESMENU_H
#define FAVORITESMENU_H

// The favorites' context menu as a user meets it, for the tests.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

namespace MenuText {
inline const QString remove = QStringLiteral("Remove from Favorites");
inline const QString moveUp = QStringLiteral("Move Up");
inline const QString moveDown = QStringLiteral("Move Down");
inline const QString add = QStringLiteral("Add to Favorites");
}

// The open popup menu, or null.
inline QMenu *openMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Asks for the context menu at item as a right-click there does (the press itself is not
// made), or with the keyboard for the current item; returns the menu that opened, or null.
inline QMenu *requestMenu(QTreeWidgetItem *item, QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse)
{
    QTreeWidget *tree = item->treeWidget();
    tree->scrollToItem(item);
    if (reason == QContextMenuEvent::Mouse) {
        const QPoint pos = tree->visualItemRect(item).center();
        QContextMenuEvent event(reason, pos, tree->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(tree->viewport(), &event);
    } else {
        tree->setCurrentItem(item);
        QContextMenuEvent event(reason, QPoint(), QPoint());
        QApplication::sendEvent(tree, &event);
    }
    return openMenu();
}

// The texts of the menu's actions, separators left out.
inline QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

inline QAction *actionByText(const QMenu *menu, const QString &text)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Clicks the action as a user does; a disabled one does nothing and leaves the menu open.
inline void clickAction(QMenu *menu, const QString &text)
{
    QAction *action = actionByText(menu, text);
    QVERIFY2(action, qPrintable(text));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
}

inline void closePopups()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

#endif // FAVORITESMENU_H
