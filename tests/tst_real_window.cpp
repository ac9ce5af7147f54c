// SPDX-License-Identifier: BSD-3-Clause
// The panel in a real window: a private Xvfb server, Qt's xcb platform, and key and pointer
// events made by the X server itself through the XTest extension, auto-repeat included, which
// the offscreen platform never delivers. Skipped, with the reason, where no Xvfb can be started.

#include "FileSystemView.h"
#include "RealWindow.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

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

// The panel, wired to a host and shown as the active window, its tree focused.
struct Shown
{
    Shown()
    {
        panel.BindingConnectionsWithWidget(&host);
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

int main(int argc, char *argv[])
{
    const XServer server;
    skipReason = useDisplayOf(server);
    QApplication app(argc, argv);
    tst_RealWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_window.moc"
