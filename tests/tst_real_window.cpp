// SPDX-License-Identifier: BSD-3-Clause
// The panel in a real window: a private Xvfb server, Qt's xcb platform, and key and pointer
// events made by the X server itself through the XTest extension, auto-repeat included, which
// the offscreen platform never delivers. Skipped, with the reason, where no Xvfb can be started.

#include "FavoritesMenu.h"
#include "FileSystemView.h"
#include "RealWindow.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

constexpr int generousMs = 5000;

QString skipReason;

int listedDepth(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (int i = 0; i < item->childCount(); ++i)
        depth = qMax(depth, 1 + listedDepth(item->child(i)));
    return depth;
}

// Counts the key presses that reach an object, and those of them that repeat a held key.
class RepeatCounter : public QObject
{
public:
    int presses = 0;
    int repeats = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++(static_cast<QKeyEvent *>(event)->isAutoRepeat() ? repeats : presses);
        return QObject::eventFilter(watched, event);
    }
};

// A window that drags a folder as a file view does, once the pointer moves with the button down.
class DragSource : public QWidget
{
public:
    explicit DragSource(const QString &path) : folder(path) {}
    Qt::DropAction result = Qt::IgnoreAction;

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || started)
            return;
        started = true;
        auto *mimeData = new QMimeData;
        mimeData->setUrls({QUrl::fromLocalFile(folder)});
        auto *drag = new QDrag(this);
        drag->setMimeData(mimeData);
        result = drag->exec(Qt::CopyAction | Qt::LinkAction);
    }

private:
    const QString folder;
    bool started = false;
};

// The panel, wired to a host and shown as the active window, its tree focused.
struct Shown
{
    Shown()
    {
        panel.BindingConnectionsWithWidget(&host);
        panel.StartFolderChecked();
        panel.resize(400, 600);
        panel.show();
        panel.activateWindow();
    }
    bool isReady()
    {
        if (!QTest::qWaitForWindowActive(&panel))
            return false;
        treeOf(panel)->setFocus();
        return QTest::qWaitFor([this] { return treeOf(panel)->hasFocus(); });
    }
    QPoint globalCentre(QTreeWidgetItem *item)
    {
        QTreeWidget *tree = treeOf(panel);
        return tree->viewport()->mapToGlobal(tree->visualItemRect(item).center());
    }

    FileSystemView panel;
    TestFileView host;
};

} // namespace

class tst_RealWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void clickOnFolderOpensIt();
    void clickOnArrowExpandsIt();
    void returnHeldDownOpensOnce();
    void asteriskHeldDownKeepsTheWindowResponsive();
    void keyboardOpensTheFavoriteMenu_data();
    void keyboardOpensTheFavoriteMenu();
    void diskChangesShowWithNoInput_data();
    void diskChangesShowWithNoInput();
    void delayFromDiskToTree();
    void goneFavoriteTurnsGrey();
    void rightClickOffersAddToFavorites();
    void favoriteDraggedWithinTheSectionMoves();
    void folderDroppedFromAnotherWindowIsAdded();
    void favoriteDraggedOutCarriesItsPath();
};

void tst_RealWindow::init()
{
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
}

void tst_RealWindow::clickOnFolderOpensIt()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"Alpha/inner", "Beta"}));
    Shown shown;
    QVERIFY(shown.isReady());
    FakeInput input;
    QVERIFY(input.isValid());
    QTreeWidgetItem *beta = childByText(desktopSection(shown.panel), QStringLiteral("Beta"));
    input.click(shown.globalCentre(beta));
    QTRY_COMPARE(shown.host.opened, QStringList({QDir(env.desktopPath()).filePath(QStringLiteral("Beta"))}));
    QCOMPARE(treeOf(shown.panel)->currentItem(), beta);
}

void tst_RealWindow::clickOnArrowExpandsIt()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"Alpha/inner/deeper"}));
    Shown shown;
    QVERIFY(shown.isReady());
    FakeInput input;
    QVERIFY(input.isValid());
    QTreeWidget *tree = treeOf(shown.panel);
    QTreeWidgetItem *alpha = childByText(desktopSection(shown.panel), QStringLiteral("Alpha"));
    QVERIFY(!alpha->isExpanded());
    const QRect row = tree->visualItemRect(alpha);
    const QPoint arrow(row.left() - tree->indentation() / 2, row.center().y());
    input.click(tree->viewport()->mapToGlobal(arrow));
    QTRY_VERIFY(alpha->isExpanded());
    QCOMPARE(childTexts(alpha->child(0)), QStringList({"deeper"}));
}

void tst_RealWindow::returnHeldDownOpensOnce()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"Alpha"}));
    Shown shown;
    QVERIFY(shown.isReady());
    FakeInput input;
    QVERIFY(input.isValid());
    QTreeWidgetItem *alpha = childByText(desktopSection(shown.panel), QStringLiteral("Alpha"));
    treeOf(shown.panel)->setCurrentItem(alpha);
    RepeatCounter counter;
    treeOf(shown.panel)->installEventFilter(&counter);
    input.key(XK_Return, true);
    QTest::qWait(1000); // longer than the server's delay before it repeats a key
    input.key(XK_Return, false);
    QTest::qWait(100);
    QVERIFY(counter.repeats > 0);
    // Qt tells a repeat by the release and press that the server sends together; a client too
    // slow to see them together (under the sanitizers) takes them for a new press.
    QVERIFY(counter.presses >= 1);
    const QString alphaPath = QDir(env.desktopPath()).filePath(QStringLiteral("Alpha"));
    QCOMPARE(shown.host.opened, QVector<QString>(counter.presses, alphaPath).toList());
}

void tst_RealWindow::asteriskHeldDownKeepsTheWindowResponsive()
{
    TestEnvironment env;
    // Ten links to itself: every level lists ten times as many folders as the one before.
    QVERIFY(makeFolders(env.desktopPath(), {"Loop"}));
    for (int i = 0; i < 10; ++i)
        QVERIFY(QFile::link(QStringLiteral("."), QDir(env.desktopPath()).filePath(QStringLiteral("Loop/l%1").arg(i))));
    Shown shown;
    QVERIFY(shown.isReady());
    FakeInput input;
    QVERIFY(input.isValid());
    QTreeWidgetItem *loop = childByText(desktopSection(shown.panel), QStringLiteral("Loop"));
    treeOf(shown.panel)->setCurrentItem(loop);
    const int depth = listedDepth(loop);

    RepeatCounter counter;
    treeOf(shown.panel)->installEventFilter(&counter);
    const LoopWatch watch;
    input.key(XK_KP_Multiply, true);
    QTest::qWait(1000);
    input.key(XK_KP_Multiply, false);
    QElapsedTimer released;
    released.start();
    QTest::qWait(0);
    const qint64 answeredMs = released.elapsed();
    QTest::qWait(100);
    qInfo("'*' held for a second (%d repeats): the event loop was away for at most %lld ms, and answered "
          "%lld ms after the release", counter.repeats, watch.longestGapMs(), answeredMs);
    QVERIFY(counter.repeats > 0);
    QVERIFY(watch.longestGapMs() < generousMs);
    QVERIFY(loop->isExpanded());
    // The repeats did nothing: each press lists one level more, and a client too slow to see a
    // repeat's release and press together (under the sanitizers) takes them for a new press.
    QVERIFY(counter.presses >= 1);
    const int listed = listedDepth(loop);
    QVERIFY2(listed > depth && listed <= depth + counter.presses,
             qPrintable(QStringLiteral("%1 levels for %2 presses").arg(listed - depth).arg(counter.presses)));
}

void tst_RealWindow::keyboardOpensTheFavoriteMenu_data()
{
    QTest::addColumn<bool>("shifted");
    QTest::addColumn<int>("key"); // a KeySym

    QTest::newRow("Menu key") << false << int(XK_Menu);
    QTest::newRow("Shift+F10") << true << int(XK_F10);
}

void tst_RealWindow::keyboardOpensTheFavoriteMenu()
{
    QFETCH(bool, shifted);
    QFETCH(int, key);
    TestEnvironment env;
    const QString favorite = QDir(env.root()).filePath(QStringLiteral("Kept"));
    QVERIFY(makeFolders(favorite, {"inner"}));
    QVERIFY(makeFile(env.favoritesFile(), favoritesFileText({favorite})));
    Shown shown;
    QVERIFY(shown.isReady());
    FakeInput input;
    QVERIFY(input.isValid());
    treeOf(shown.panel)->setCurrentItem(favoritesSection(shown.panel)->child(0));

    if (shifted)
        input.key(XK_Shift_L, true);
    input.key(KeySym(key), true);
    input.key(KeySym(key), false);
    if (shifted)
        input.key(XK_Shift_L, false);

    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("Remove from Favorites"));
    menu->close();
}

void tst_RealWindow::diskChangesShowWithNoInput_data()
{
    QTest::addColumn<QString>("made");    // below the Desktop, or empty
    QTest::addColumn<QString>("removed"); // below the Desktop, or empty
    QTest::addColumn<QString>("parent");  // the item that shows it, by its texts below the Desktop
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("made under an open folder") << "Open/b" << "" << "Open" << QStringList({"a", "b"});
    QTest::newRow("removed under an open folder") << "" << "Open/a" << "Open" << QStringList();
    QTest::newRow("made on the Desktop") << "New" << "" << "" << QStringList({"New", "Open"});
    QTest::newRow("removed on the Desktop") << "" << "Open" << "" << QStringList();
}

// With the poll running and nothing pressed, as a folder made in a terminal.
void tst_RealWindow::diskChangesShowWithNoInput()
{
    QFETCH(QString, made);
    QFETCH(QString, removed);
    QFETCH(QString, parent);
    QFETCH(QStringList, shown);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"Open/a/inner"}));
    Shown window;
    QVERIFY(window.isReady());
    QTreeWidgetItem *open = childByText(desktopSection(window.panel), QStringLiteral("Open"));
    open->setExpanded(true);
    QTreeWidgetItem *shownIn = parent.isEmpty() ? desktopSection(window.panel) : open;

    QVERIFY(made.isEmpty() || makeFolders(env.desktopPath(), {made}));
    QVERIFY(removed.isEmpty() || QDir(QDir(env.desktopPath()).filePath(removed)).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(childTexts(shownIn), shown, 3000);
}

// A folder made and removed in turn below an open folder: the time each change took to show.
void tst_RealWindow::delayFromDiskToTree()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"Open"}));
    Shown window;
    QVERIFY(window.isReady());
    QTreeWidgetItem *open = childByText(desktopSection(window.panel), QStringLiteral("Open"));
    open->setExpanded(true);
    const QString folder = QDir(env.desktopPath()).filePath(QStringLiteral("Open/made"));
    QVector<qint64> delays;
    QElapsedTimer clock;
    for (int round = 0; round < 20; ++round) {
        const bool make = round % 2 == 0;
        // Changes come at any moment of the poll's second: spread over it, not just after a tick.
        QTest::qWait(round * 50);
        QVERIFY(make ? QDir().mkdir(folder) : QDir().rmdir(folder));
        clock.start();
        QVERIFY(QTest::qWaitFor([&] { return open->childCount() == (make ? 1 : 0); }, generousMs));
        delays.append(clock.elapsed());
    }
    std::sort(delays.begin(), delays.end());
    qInfo("from a folder made or removed on disk to the tree, 20 times: median %lld ms, fastest %lld ms, "
          "slowest %lld ms",
          (delays.at(9) + delays.at(10)) / 2, delays.first(), delays.last());
}

void tst_RealWindow::goneFavoriteTurnsGrey()
{
    TestEnvironment env;
    const QString folder = QDir(env.root()).filePath(QStringLiteral("kept"));
    QVERIFY(makeFolders(folder, {"sub"}));
    QVERIFY(storeFavoritesFile(env.favoritesFile(), {folder}));
    Shown window;
    QVERIFY(window.isReady());
    QTreeWidgetItem *favorite = favoritesSection(window.panel)->child(0);
    QVERIFY(!favorite->data(0, Qt::ForegroundRole).isValid());
    QVERIFY(QDir(folder).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(favorite->data(0, Qt::ForegroundRole).isValid(), 3000);
    QCOMPARE(childTexts(favorite), QStringList());
}

// The press emits first, then the menu opens; its one entry adds the folder.
void tst_RealWindow::rightClickOffersAddToFavorites()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"Alpha/inner"}));
    const QString alphaPath = QDir(env.desktopPath()).filePath(QStringLiteral("Alpha"));
    Shown window;
    QVERIFY(window.isReady());
    FakeInput input;
    QVERIFY(input.isValid());
    QStringList menuOpenAtEmission;
    QObject::connect(&window.panel, &FileSystemView::sglOpenFileDirectory, [&](const QString &path) {
        menuOpenAtEmission.append(path + (openMenu() ? " menu open" : " no menu"));
    });
    QTreeWidgetItem *alpha = childByText(desktopSection(window.panel), QStringLiteral("Alpha"));
    input.click(window.globalCentre(alpha), 3);
    QTRY_VERIFY(openMenu());
    QCOMPARE(menuOpenAtEmission, QStringList({alphaPath + " no menu"}));
    QCOMPARE(actionTexts(openMenu()), QStringList({MenuText::add}));
    QMenu *menu = openMenu();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    input.click(menu->mapToGlobal(menu->actionGeometry(actionByText(menu, MenuText::add)).center()));
    QTRY_COMPARE(childPaths(favoritesSection(window.panel)), QStringList({alphaPath}));
    QTRY_COMPARE(storedList(env.favoritesFile()), QStringList({alphaPath}));
}

void tst_RealWindow::favoriteDraggedWithinTheSectionMoves()
{
    TestEnvironment env;
    const QStringList paths = storeFolderFavorites(env.root(), env.favoritesFile(), {"A", "B", "C"});
    QVERIFY(!paths.isEmpty());
    Shown window;
    QVERIFY(window.isReady());
    FakeInput input;
    QVERIFY(input.isValid());
    QTreeWidget *tree = treeOf(window.panel);
    QTreeWidgetItem *section = favoritesSection(window.panel);
    QTreeWidgetItem *c = section->child(2);
    const QRect first = tree->visualItemRect(section->child(0));
    input.drag(window.globalCentre(c), tree->viewport()->mapToGlobal(QPoint(first.center().x(), first.top() + 2)));
    QTRY_COMPARE(childTexts(section), QStringList({"C", "A", "B"}));
    QCOMPARE(section->child(0), c);
    QTRY_COMPARE(storedList(env.favoritesFile()), QStringList({paths.at(2), paths.at(0), paths.at(1)}));
    // The press emitted as any press does; the drop emitted nothing more.
    QCOMPARE(window.host.opened, QStringList({paths.at(2)}));
}

// A drag that Qt runs between two windows of the process, as from a host's file view.
void tst_RealWindow::folderDroppedFromAnotherWindowIsAdded()
{
    TestEnvironment env;
    const QString folder = QDir(env.root()).filePath(QStringLiteral("Dragged"));
    QVERIFY(makeFolders(folder, {"inner"}));
    Shown window;
    QVERIFY(window.isReady());
    FakeInput input;
    QVERIFY(input.isValid());
    DragSource source(folder);
    source.setGeometry(window.panel.frameGeometry().right() + 50, 100, 200, 200);
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));
    input.drag(source.mapToGlobal(QPoint(100, 100)), window.globalCentre(favoritesSection(window.panel)));
    QTRY_COMPARE(childPaths(favoritesSection(window.panel)), QStringList({folder}));
    QCOMPARE(source.result, Qt::CopyAction);
    QCOMPARE(childTexts(favoritesSection(window.panel)->child(0)), QStringList({"inner"}));
    QTRY_COMPARE(storedList(env.favoritesFile()), QStringList({folder}));
}

void tst_RealWindow::favoriteDraggedOutCarriesItsPath()
{
    TestEnvironment env;
    const QString folder = QDir(env.root()).filePath(QStringLiteral("A"));
    QVERIFY(makeFolders(folder, {"inner"}));
    QVERIFY(storeFavoritesFile(env.favoritesFile(), {folder}));
    Shown window;
    QVERIFY(window.isReady());
    FakeInput input;
    QVERIFY(input.isValid());
    // Looks at the drag while it runs, then lets it end outside any window that takes it.
    QList<QUrl> carried;
    Qt::DropActions offered;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (const QDrag *running = treeOf(window.panel)->findChild<QDrag *>()) {
            carried = running->mimeData()->urls();
            offered = running->supportedActions();
            look.stop();
        }
    });
    look.start(5);
    const QPoint from = window.globalCentre(favoritesSection(window.panel)->child(0));
    input.drag(from, QPoint(1000, 700));
    QTRY_COMPARE(carried, QList<QUrl>({QUrl::fromLocalFile(folder)}));
    // Never a move: a file manager would move the folder itself.
    QCOMPARE(offered, Qt::CopyAction | Qt::LinkAction);
    QTRY_VERIFY(!treeOf(window.panel)->findChild<QDrag *>());
    QCOMPARE(childPaths(favoritesSection(window.panel)), QStringList({folder}));
}

int main(int argc, char *argv[])
{
    const XServer server;
    skipReason = useDisplayOf(server);
    QApplication app(argc, argv);
    tst_RealWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_window.moc"
