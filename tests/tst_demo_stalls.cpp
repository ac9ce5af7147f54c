// SPDX-License-Identifier: BSD-3-Clause
// The demo host in a real window (a private Xvfb, input made by the X server through XTest)
// while a share on the tests' stalling file system does not answer: whatever the user does
// there, the window goes on answering. Skipped, with the reason, where no X server can be
// started or no FUSE file system mounted.

#include "DemoResources.h"
#include "FileView.h"
#include "MainWindow.h"
#include "StallingFileSystem.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <FileSystemView.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "RealWindow.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 slowdown = 4;
#else
constexpr qint64 slowdown = 1;
#endif
// The longest the window may leave input unanswered while the share hangs.
constexpr qint64 answerBoundMs = 250 * slowdown;
// The share answers by itself after this, so that a window that waits for it fails the row
// instead of hanging the test.
constexpr int stallMs = 10000;
constexpr int generousMs = 5000;

QString skipReason;

QPoint globalCentre(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

QPoint globalCentre(QTreeWidgetItem *item)
{
    QTreeWidget *tree = item->treeWidget();
    tree->scrollToItem(item);
    return tree->viewport()->mapToGlobal(tree->visualItemRect(item).center());
}

void pressKey(FakeInput *input, KeySym key)
{
    input->key(key, true);
    input->key(key, false);
}

} // namespace

class tst_DemoStalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowAnswersWhileTheShareHangs_data();
    void windowAnswersWhileTheShareHangs();
};

void tst_DemoStalls::initTestCase()
{
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    initDemoResources();
}

void tst_DemoStalls::windowAnswersWhileTheShareHangs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("start");  // the folder the demo starts in, below the mount point
    // The folder shown once the share answers, below the mount point; or {desktop}/...
    QTest::addColumn<QString>("opened");

    QTest::newRow("start in a folder on the share") << "start" << "share" << "share";
    QTest::newRow("press a favorite on the share") << "favorite" << QString() << "share";
    QTest::newRow("press a Desktop link to the share") << "link" << QString() << "{desktop}/share-link";
    QTest::newRow("type a path on the share") << "type" << QString() << "share/inner";
    QTest::newRow("go up on the share") << "up" << "share/inner" << "share";
}

// The share holds a stored favorite and is linked from the Desktop beside a local folder.
// Every action but the start is taken in a window that was shown while the share answered.
void tst_DemoStalls::windowAnswersWhileTheShareHangs()
{
    QFETCH(QString, action);
    QFETCH(QString, start);
    QFETCH(QString, opened);
    TestEnvironment env;
    StallingShare share(env.root());
    if (!share.fs.unavailableReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FUSE file system: ") + share.fs.unavailableReason()));
    const QString shared = share.path(QStringLiteral("share"));
    QVERIFY(makeFolders(env.desktopPath(), {"local"}));
    QVERIFY(QFile::link(shared, QDir(env.desktopPath()).filePath(QStringLiteral("share-link"))));
    QVERIFY(makeFile(env.favoritesFile(), favoritesFileText({shared})));
    const QString startFolder = start.isEmpty() ? env.home() : share.path(start);
    const QString openedFolder = opened.startsWith(QLatin1Char('{')) ? env.expanded(opened) : share.path(opened);
    FakeInput input;
    QVERIFY(input.isValid());

    const bool atStart = action == QLatin1String("start");
    if (atStart)
        QVERIFY(share.fs.stallFor(stallMs));
    QElapsedTimer clock;
    clock.start();
    MainWindow window(startFolder);
    const qint64 constructedMs = clock.elapsed();
    window.resize(960, 600);
    window.show();
    window.activateWindow();
    // From here on there is a window to answer input.
    LoopWatch watch;
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTreeWidget *tree = treeOf(*window.panel());
    if (atStart) {
        qInfo("the window was made in %lld ms with the share stalled", constructedMs);
        QVERIFY2(constructedMs < generousMs, qPrintable(QString::number(constructedMs)));
    } else {
        QTRY_COMPARE(window.fileView()->currentPath(), startFolder);
        QVERIFY(share.fs.stallFor(stallMs));
        watch.restart();
    }

    if (action == QLatin1String("favorite")) {
        input.click(globalCentre(favoritesSection(*window.panel())->child(0)));
    } else if (action == QLatin1String("link")) {
        QTreeWidgetItem *link = childByText(desktopSection(*window.panel()), QStringLiteral("share-link"));
        QVERIFY(link);
        input.click(globalCentre(link));
    } else if (action == QLatin1String("type")) {
        auto *pathBar = window.fileView()->findChild<QLineEdit *>(QStringLiteral("pathBar"));
        pathBar->setFocus();
        QVERIFY(QTest::qWaitFor([pathBar] { return pathBar->hasFocus(); }));
        pathBar->setText(openedFolder);
        pressKey(&input, XK_Return);
    } else if (action == QLatin1String("up")) {
        const auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        input.click(globalCentre(toolBar->widgetForAction(window.fileView()->upAction())));
    }
    // A key's effect, after the action's: the panel goes, and with it the tree.
    pressKey(&input, XK_F9);
    QTRY_VERIFY_WITH_TIMEOUT(!window.panelAction()->isChecked(), stallMs + generousMs);
    const qint64 longestMs = watch.longestGapMs();
    qInfo("%s: the window left input unanswered for at most %lld ms while the share hung",
          qPrintable(action), longestMs);
    QVERIFY2(longestMs < answerBoundMs, qPrintable(QString::number(longestMs)));
    QVERIFY(!tree->isVisible());
    // The action was taken: the file list waits for the folder.
    QVERIFY(window.statusBar()->currentMessage().startsWith(QStringLiteral("Opening")));

    QVERIFY(share.fs.answer());
    QTRY_COMPARE(window.fileView()->currentPath(), openedFolder);
}

int main(int argc, char *argv[])
{
    const XServer server;
    skipReason = useDisplayOf(server);
    QApplication app(argc, argv);
    tst_DemoStalls test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_demo_stalls.moc"
