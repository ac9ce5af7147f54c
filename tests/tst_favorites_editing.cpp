// SPDX-License-Identifier: BSD-3-Clause
// Favorites the user manages in one panel: the context menu of a favorite and nothing else,
// removing with it or with Delete, moving up and down, in the tree and in the file, and the
// colour of a favorite whose folder is gone.

#include "FavoritesMenu.h"
#include "FileSystemView.h"
#include "ShownPanel.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

namespace {

constexpr QSize panelSize(400, 1200);

QStringList reordered(const QStringList &list, const QList<int> &order)
{
    QStringList result;
    for (const int i : order)
        result.append(list.at(i));
    return result;
}

} // namespace

class tst_FavoritesEditing : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { closePopups(); }

    void menuOfEachItem_data();
    void menuOfEachItem();
    void rightClickEmitsThenOpensMenu();
    void removeTakesFavoriteFromTreeAndFile_data();
    void removeTakesFavoriteFromTreeAndFile();
    void deleteKeyElsewhereIsLeftToHost_data();
    void deleteKeyElsewhereIsLeftToHost();
    void heldDeleteRemovesOne();
    void addFromTheMenuAddsAsTheHostDoes();
    void movesReorderTreeAndFile_data();
    void movesReorderTreeAndFile();
    void goneFoldersDrawnDisabled();
};

void tst_FavoritesEditing::menuOfEachItem_data()
{
    QTest::addColumn<QStringList>("texts"); // the item, by texts from the top level
    QTest::addColumn<int>("reason");
    // "-" no menu; "+" the menu of a folder that is not a favorite; else the favorite's, with U
    // and D for Move Up and Move Down enabled
    QTest::addColumn<QString>("enabled");

    const auto mouse = int(QContextMenuEvent::Mouse);
    const auto keyboard = int(QContextMenuEvent::Keyboard);
    const QString favorites = SectionLabel::favorites;
    QTest::newRow("first favorite") << QStringList{favorites, "A"} << mouse << "D";
    QTest::newRow("middle favorite") << QStringList{favorites, "B"} << mouse << "UD";
    QTest::newRow("last favorite") << QStringList{favorites, "C"} << mouse << "U";
    QTest::newRow("current favorite, keyboard") << QStringList{favorites, "B"} << keyboard << "UD";
    QTest::newRow("Favorites section") << QStringList{favorites} << mouse << "-";
    QTest::newRow("folder below a favorite") << QStringList{favorites, "A", "inner"} << mouse << "+";
    QTest::newRow("Desktop section") << QStringList{SectionLabel::desktop} << mouse << "+";
    QTest::newRow("desktop folder") << QStringList{SectionLabel::desktop, "Alpha"} << mouse << "+";
    QTest::newRow("desktop folder, keyboard") << QStringList{SectionLabel::desktop, "Alpha"} << keyboard << "+";
    QTest::newRow("This Computer section") << QStringList{SectionLabel::computer} << mouse << "-";
    QTest::newRow("drive") << QStringList{SectionLabel::computer, QString()} << mouse << "+";
}

void tst_FavoritesEditing::menuOfEachItem()
{
    QFETCH(QStringList, texts);
    QFETCH(int, reason);
    QFETCH(QString, enabled);
    TestEnvironment env;
    QVERIFY(!storeFolderFavorites(env.root(), env.favoritesFile(), {"A", "B", "C"}).isEmpty());
    QVERIFY(makeFolders(env.desktopPath(), {"Alpha"}));
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    // An empty text stands for the first child, a drive, whose label differs by system.
    QTreeWidgetItem *item = texts.last().isEmpty() ? itemByTexts(panel, texts.mid(0, 1))->child(0)
                                                   : itemByTexts(panel, texts);
    QVERIFY(item);

    QMenu *menu = requestMenu(item, QContextMenuEvent::Reason(reason));
    if (enabled == QLatin1String("-")) {
        QVERIFY(!menu);
        return;
    }
    QVERIFY(menu);
    if (enabled == QLatin1String("+")) {
        QCOMPARE(actionTexts(menu), QStringList({MenuText::add}));
        return;
    }
    QCOMPARE(actionTexts(menu), QStringList({MenuText::remove, MenuText::moveUp, MenuText::moveDown}));
    QVERIFY(actionByText(menu, MenuText::remove)->isEnabled());
    QCOMPARE(actionByText(menu, MenuText::moveUp)->isEnabled(), enabled.contains(QLatin1Char('U')));
    QCOMPARE(actionByText(menu, MenuText::moveDown)->isEnabled(), enabled.contains(QLatin1Char('D')));
}

void tst_FavoritesEditing::addFromTheMenuAddsAsTheHostDoes()
{
    TestEnvironment env;
    const QStringList paths = storeFolderFavorites(env.root(), env.favoritesFile(), {"A"});
    QVERIFY(!paths.isEmpty());
    QVERIFY(makeFolders(env.desktopPath(), {"Alpha/inner"}));
    const QString alphaPath = QDir(env.desktopPath()).filePath(QStringLiteral("Alpha"));
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    QTreeWidgetItem *alpha = itemByTexts(panel, {SectionLabel::desktop, "Alpha"});
    QMenu *menu = requestMenu(alpha);
    QVERIFY(menu);
    clickAction(menu, MenuText::add);
    QCOMPARE(childPaths(favoritesSection(panel)), paths + QStringList({alphaPath}));
    QCOMPARE(childTexts(favoritesSection(panel)->child(1)), QStringList({"inner"}));
    QTRY_COMPARE(storedList(env.favoritesFile()), paths + QStringList({alphaPath}));
    // A favorite now, it offers the favorite's menu only, below Favorites.
    QVERIFY(!requestMenu(alpha));
}

void tst_FavoritesEditing::rightClickEmitsThenOpensMenu()
{
    TestEnvironment env;
    const QStringList paths = storeFolderFavorites(env.root(), env.favoritesFile(), {"A", "B"});
    QVERIFY(!paths.isEmpty());
    TestFileView host;
    ShownPanel panel(host, panelSize);
    QVERIFY(panel.isReady());
    QTreeWidget *tree = panel.tree();
    QTreeWidgetItem *favorite = favoritesSection(panel)->child(1);
    QStringList menuOpenAtEmission;
    connect(&panel, &FileSystemView::sglOpenFileDirectory, this, [&](const QString &path) {
        menuOpenAtEmission.append(path + (openMenu() ? " menu open" : " no menu"));
    });

    // Through the window system, which makes the context menu event of a right-click itself.
    const QPoint at = tree->viewport()->mapTo(&panel, tree->visualItemRect(favorite).center());
    QTest::mousePress(panel.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(panel.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    QTRY_VERIFY(openMenu());
    QCOMPARE(menuOpenAtEmission, QStringList({paths.at(1) + " no menu"}));
    QCOMPARE(host.opened, QStringList({paths.at(1)}));
    QCOMPARE(actionTexts(openMenu()).first(), MenuText::remove);
}

void tst_FavoritesEditing::removeTakesFavoriteFromTreeAndFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("index");

    QTest::newRow("menu, first") << "menu" << 0;
    QTest::newRow("menu, last") << "menu" << 2;
    QTest::newRow("Delete, middle") << "Delete" << 1;
    QTest::newRow("Delete, last") << "Delete" << 2;
}

void tst_FavoritesEditing::removeTakesFavoriteFromTreeAndFile()
{
    QFETCH(QString, how);
    QFETCH(int, index);
    TestEnvironment env;
    QStringList paths = storeFolderFavorites(env.root(), env.favoritesFile(), {"A", "B", "C"});
    QVERIFY(!paths.isEmpty());
    const QString file = env.favoritesFile();
    {
        ShownPanel panel(panelSize);
        QVERIFY(panel.isReady());
        QTreeWidget *tree = panel.tree();
        QTreeWidgetItem *section = favoritesSection(panel);
        QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);

        if (how == QLatin1String("menu")) {
            QMenu *menu = requestMenu(section->child(index));
            QVERIFY(menu);
            clickAction(menu, MenuText::remove);
            QVERIFY(!openMenu());
        } else {
            panel.setCurrent(section->child(index));
            QTest::keyClick(tree, Qt::Key_Delete);
        }
        paths.removeAt(index);
        QCOMPARE(childPaths(section), paths);
        QTRY_COMPARE(storedList(file), paths);
        QCOMPARE(opened.count(), 0);
        // The other favorites keep their listings.
        for (int i = 0; i < section->childCount(); ++i)
            QCOMPARE(childTexts(section->child(i)), QStringList({"inner"}));
    }
    const FileSystemView reloaded;
    QCOMPARE(childPaths(favoritesSection(reloaded)), paths);
}

void tst_FavoritesEditing::deleteKeyElsewhereIsLeftToHost_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("removes");

    QTest::newRow("favorite") << QStringList{SectionLabel::favorites, "A"} << true;
    QTest::newRow("Favorites section") << QStringList{SectionLabel::favorites} << false;
    QTest::newRow("folder below a favorite") << QStringList{SectionLabel::favorites, "A", "inner"} << false;
    QTest::newRow("Desktop section") << QStringList{SectionLabel::desktop} << false;
    QTest::newRow("drive") << QStringList{SectionLabel::computer, QDir::drives().value(0).absolutePath()} << false;
}

// A host's own Delete shortcut goes on working everywhere but on a favorite.
void tst_FavoritesEditing::deleteKeyElsewhereIsLeftToHost()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, removes);
    TestEnvironment env;
    const QStringList paths = storeFolderFavorites(env.root(), env.favoritesFile(), {"A", "B"});
    QVERIFY(!paths.isEmpty());
    QWidget window;
    QAction hostDelete(&window);
    hostDelete.setShortcut(QKeySequence::Delete);
    hostDelete.setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(&hostDelete);
    QSignalSpy hostDeletes(&hostDelete, &QAction::triggered);
    auto *panel = new FileSystemView(&window);
    window.resize(400, 1200);
    panel->resize(400, 1200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTreeWidget *tree = treeOf(*panel);
    QTreeWidgetItem *item = itemByTexts(*panel, texts);
    QVERIFY(item);
    tree->setFocus();
    tree->setCurrentItem(item);

    QTest::keyClick(tree, Qt::Key_Delete);
    const QStringList expected = removes ? QStringList(paths.mid(1)) : paths;
    QCOMPARE(childPaths(favoritesSection(*panel)), expected);
    QCOMPARE(hostDeletes.count(), removes ? 0 : 1);
    QCOMPARE(itemByTexts(*panel, texts) != nullptr, !removes);
    QTRY_COMPARE(storedList(env.favoritesFile()), expected);
}

void tst_FavoritesEditing::heldDeleteRemovesOne()
{
    TestEnvironment env;
    const QStringList paths = storeFolderFavorites(env.root(), env.favoritesFile(), {"A", "B", "C"});
    QVERIFY(!paths.isEmpty());
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    QTreeWidget *tree = panel.tree();
    panel.setCurrent(favoritesSection(panel)->child(0));

    QTest::keyPress(tree, Qt::Key_Delete);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(tree, &repeated);
    }
    QTest::keyRelease(tree, Qt::Key_Delete);
    QCOMPARE(childPaths(favoritesSection(panel)), paths.mid(1));
    // The next favorite is current now, and the next press removes it.
    QCOMPARE(tree->currentItem(), favoritesSection(panel)->child(0));
}

void tst_FavoritesEditing::movesReorderTreeAndFile_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("order"); // the stored favorites' indexes afterwards

    QTest::newRow("first down") << 0 << MenuText::moveDown << QList<int>{1, 0, 2, 3};
    QTest::newRow("middle up") << 2 << MenuText::moveUp << QList<int>{0, 2, 1, 3};
    QTest::newRow("middle down") << 1 << MenuText::moveDown << QList<int>{0, 2, 1, 3};
    QTest::newRow("last up") << 3 << MenuText::moveUp << QList<int>{0, 1, 3, 2};
    QTest::newRow("first up: disabled") << 0 << MenuText::moveUp << QList<int>{0, 1, 2, 3};
    QTest::newRow("last down: disabled") << 3 << MenuText::moveDown << QList<int>{0, 1, 2, 3};
}

void tst_FavoritesEditing::movesReorderTreeAndFile()
{
    QFETCH(int, index);
    QFETCH(QString, action);
    QFETCH(QList<int>, order);
    TestEnvironment env;
    const QStringList paths = storeFolderFavorites(env.root(), env.favoritesFile(), {"A", "B", "C", "D"});
    QVERIFY(!paths.isEmpty());
    const QString file = env.favoritesFile();
    const QStringList expected = reordered(paths, order);
    {
        ShownPanel panel(panelSize);
        QVERIFY(panel.isReady());
        QTreeWidget *tree = panel.tree();
        QTreeWidgetItem *section = favoritesSection(panel);
        QTreeWidgetItem *moved = section->child(index);
        moved->setExpanded(true);
        QVERIFY(pressItem(moved, Qt::RightButton));
        QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);

        QMenu *menu = requestMenu(moved);
        QVERIFY(menu);
        clickAction(menu, action);
        const bool disabled = order == QList<int>{0, 1, 2, 3};
        QCOMPARE(openMenu() != nullptr, disabled);
        closePopups();
        QCOMPARE(childPaths(section), expected);
        // The moved favorite is the same item, still open and current; nothing was opened.
        QCOMPARE(section->child(expected.indexOf(paths.at(index))), moved);
        QVERIFY(moved->isExpanded());
        QCOMPARE(tree->currentItem(), moved);
        QCOMPARE(opened.count(), 0);
        if (!disabled)
            QTRY_COMPARE(storedList(file), expected);
    }
    QCOMPARE(storedList(file), expected);
}

void tst_FavoritesEditing::goneFoldersDrawnDisabled()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"Here"}));
    QVERIFY(makeFile(env.root() + QStringLiteral("/aFile")));
    const QStringList paths{env.root() + "/Here", env.root() + "/Missing", env.root() + "/aFile",
                            env.root() + "/Later"};
    QVERIFY(makeFile(env.favoritesFile(), favoritesFileText(paths)));
    TestFileView host;
    ShownPanel panel(host, panelSize);
    QVERIFY(panel.isReady());
    QTreeWidget *tree = panel.tree();
    QTreeWidgetItem *section = favoritesSection(panel);
    const auto goneStates = [section] {
        QList<bool> gone;
        for (int i = 0; i < section->childCount(); ++i)
            gone.append(section->child(i)->data(0, Qt::ForegroundRole).isValid());
        return gone;
    };
    const QColor disabledText = tree->palette().color(QPalette::Disabled, QPalette::Text);
    QVERIFY(disabledText != tree->palette().color(QPalette::Active, QPalette::Text));

    QCOMPARE(goneStates(), QList<bool>({false, true, true, true}));
    QCOMPARE(section->child(1)->foreground(0).color(), disabledText);
    QCOMPARE(childPaths(section), paths);
    QVERIFY(pressItem(section->child(1)));
    QCOMPARE(host.opened, QStringList({paths.at(1)}));

    // Seen again when listed again: the section expanded, or the favorite itself.
    QVERIFY(makeFolders(env.root(), {"Later"}));
    QVERIFY(QDir(paths.at(0)).removeRecursively());
    section->setExpanded(false);
    section->setExpanded(true);
    QCOMPARE(goneStates(), QList<bool>({true, true, true, false}));
    QVERIFY(makeFolders(env.root(), {"Missing/sub"}));
    section->child(1)->setExpanded(true);
    QCOMPARE(goneStates(), QList<bool>({true, false, true, false}));
    emit host.sglAddFavoritesItem(env.root() + "/NotThere");
    QCOMPARE(goneStates(), QList<bool>({true, false, true, false, true}));

    // A new palette brings its own colour.
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::red);
    tree->setPalette(palette);
    QCOMPARE(section->child(0)->foreground(0).color(), QColor(Qt::red));
    QCOMPARE(section->child(4)->foreground(0).color(), QColor(Qt::red));
}

QTEST_MAIN(tst_FavoritesEditing)
#include "tst_favorites_editing.moc"
