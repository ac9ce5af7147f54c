// SPDX-License-Identifier: BSD-3-Clause
// The panel on a file system that stops answering, as a share does whose server went away:
// the host never waits for it longer than a short bound, the rest of the tree is complete,
// and what did not come in time fills in once the share answers again. Also: '*' does a
// bounded work per press, counted by the file system itself.

#include "FileSystemView.h"
#include "ListingWorkers_p.h"
#include "LiveRefresh_p.h"
#include "ShownPanel.h"
#include "StallingFileSystem.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// A hang would never return; a slow machine may take far longer than the bound of ~150 ms.
constexpr qint64 generousMs = 5000;

bool storeFavorites(const TestEnvironment &env, const QStringList &favorites)
{
    return QDir().mkpath(QFileInfo(env.favoritesFile()).path())
        && makeFile(env.favoritesFile(), favoritesFileText(favorites));
}

// True once the process has ended, or its main thread has: it then waits only for the kernel
// to end the others.
bool hasExited(const QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    const char state = fields.mid(fields.lastIndexOf(')') + 2, 1).at(0);
    return state == 'Z' || state == 'X';
}

// The sections that did not wait for the share hold what the disk holds.
void verifyComplete(const FileSystemView &panel, const QString &desktopPath)
{
    const QTreeWidgetItem *desktop = desktopSection(panel);
    QCOMPARE(childTexts(desktop), listedFolderNames(desktopPath));
    for (int i = 0; i < desktop->childCount(); ++i)
        QCOMPARE(childTexts(desktop->child(i)), listedFolderNames(desktop->child(i)->toolTip(0)));
    const QTreeWidgetItem *computer = computerSection(panel);
    QCOMPARE(computer->childCount(), QDir::drives().size());
    for (int i = 0; i < computer->childCount(); ++i)
        QCOMPARE(childTexts(computer->child(i)), listedFolderNames(computer->child(i)->toolTip(0)));
}

// The stall cases' world: a Desktop holding local/sub, the share's folders given as favorites,
// and the share beside them, which stops answering on demand.
struct ShareBesideDesktop
{
    explicit ShareBesideDesktop(const QStringList &favoritesOnShare)
    {
        QStringList favorites;
        for (const QString &relative : favoritesOnShare)
            favorites.append(share.path(relative));
        made = makeFolders(env.desktopPath(), {"local/sub"}) && storeFavorites(env, favorites);
    }

    TestEnvironment env;
    StallingShare share{env.root()};
    bool made = false;
};

// A panel built while the share does not answer; ms is how long its construction held the host.
std::unique_ptr<FileSystemView> builtStalled(StallingShare &share, qint64 &ms)
{
    if (!share.fs.stall())
        return nullptr;
    QElapsedTimer clock;
    clock.start();
    auto panel = std::make_unique<FileSystemView>();
    ms = clock.elapsed();
    return panel;
}

// The host got back within the bound while the share held waiting's listing: waiting shows what
// it held before, and is not greyed as a favorite whose folder is gone. Then the share answers.
void verifyHeldBack(const char *what, qint64 ms, const QTreeWidgetItem *waiting, const QStringList &shown,
                    StallingShare &share)
{
    qInfo("%s: returned in %lld ms with the share stalled", what, ms);
    QVERIFY2(ms < generousMs, qPrintable(QString::number(ms)));
    QVERIFY(waiting);
    QCOMPARE(childTexts(waiting), shown);
    QVERIFY(!waiting->data(0, Qt::ForegroundRole).isValid());
    QVERIFY(share.fs.answer());
}

// What a user does to an item, as a table's column: false if it could not be done.
using Action = bool (*)(QTreeWidgetItem *);

bool expand(QTreeWidgetItem *item)
{
    item->setExpanded(true);
    return true;
}

bool press(QTreeWidgetItem *item)
{
    return pressItem(item);
}

} // namespace

Q_DECLARE_METATYPE(Action)

class tst_FileSystemStalls : public QObject
{
    Q_OBJECT

private slots:
    void stalledFavoriteNeverHoldsTheConstruction();
    void stalledDesktopLinkNeverHoldsTheConstruction();
    void stalledFolderNeverHoldsTheHost_data();
    void stalledFolderNeverHoldsTheHost();
    void manyStalledFavoritesLeaveWorkersToTheRest();
    void hostShowsAndQuitsWhileStalled_data();
    void hostShowsAndQuitsWhileStalled();
    void stallRuleEndsWithTheEventThatDeletedItsPanel();
    void asteriskWorkIsBoundedPerPress();
    void liveRefreshAsksAStalledFolderOnce();
    void watchHeldUpByTheShareFallsBackToTheTick();
};

// A drive is listed by the same AddChildItem as a stored favorite; there is no case of its own, as
// QDir::drives() lists only / on Linux, which a test cannot put on a file system of its own, and
// under Wine the tests cannot start this Linux file system.
void tst_FileSystemStalls::stalledFavoriteNeverHoldsTheConstruction()
{
    ShareBesideDesktop world({"share"});
    if (!world.share.fs.unavailableReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FUSE file system: ") + world.share.fs.unavailableReason()));
    QVERIFY(world.made);
    qint64 ms = 0;
    const auto panel = builtStalled(world.share, ms);
    QVERIFY(panel);
    QTreeWidgetItem *waiting = favoritesSection(*panel)->child(0);
    verifyComplete(*panel, world.env.desktopPath());
    verifyHeldBack("favorite", ms, waiting, QStringList(), world.share);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(childTexts(waiting), QStringList({"inner"}));
    QTRY_COMPARE(childTexts(waiting->child(0)), QStringList());
}

// The Desktop's own folders show at once, one level ahead; only the link waits, for a listing of
// its own, which tells whether it leads to a folder.
void tst_FileSystemStalls::stalledDesktopLinkNeverHoldsTheConstruction()
{
    ShareBesideDesktop world({});
    if (!world.share.fs.unavailableReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FUSE file system: ") + world.share.fs.unavailableReason()));
    QVERIFY(world.made);
    QVERIFY(QFile::link(world.share.path(QStringLiteral("share")),
                        QDir(world.env.desktopPath()).filePath(QStringLiteral("share"))));
    qint64 ms = 0;
    const auto panel = builtStalled(world.share, ms);
    QVERIFY(panel);
    QTreeWidgetItem *waiting = desktopSection(*panel);
    QCOMPARE(childTexts(childByText(waiting, QStringLiteral("local"))), QStringList({"sub"}));
    QCOMPARE(childTexts(favoritesSection(*panel)), QStringList());
    QCOMPARE(computerSection(*panel)->childCount(), QDir::drives().size());
    verifyHeldBack("link", ms, waiting, QStringList({"local"}), world.share);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(childTexts(waiting), QStringList({"local", "share"}));
    QCOMPARE(childTexts(childByText(waiting, QStringLiteral("share"))), QStringList({"inner"}));
}

void tst_FileSystemStalls::stalledFolderNeverHoldsTheHost_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("opened"); // below the share, what the host is asked to open
    QTest::addColumn<QStringList>("below");  // what the favorite's first child lists once it answers
    QTest::newRow("expanding a folder") << Action(expand) << QStringList() << QStringList({"deep"});
    QTest::newRow("pressing a folder") << Action(press) << QStringList({"share"}) << QStringList();
}

// A favorite listed while the share answered, which stops answering before the user acts on it.
void tst_FileSystemStalls::stalledFolderNeverHoldsTheHost()
{
    QFETCH(Action, action);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, below);
    ShareBesideDesktop world({"share"});
    if (!world.share.fs.unavailableReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FUSE file system: ") + world.share.fs.unavailableReason()));
    QVERIFY(world.made);
    FileSystemView panel;
    QTreeWidgetItem *waiting = favoritesSection(panel)->child(0);
    QCOMPARE(childTexts(waiting), QStringList({"inner"}));
    QVERIFY(world.share.fs.stall());
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(action(waiting));
    const qint64 ms = clock.elapsed();
    for (QString &path : opened)
        path = world.share.path(path);
    QCOMPARE(host.opened, opened);
    verifyComplete(panel, world.env.desktopPath());
    verifyHeldBack(QTest::currentDataTag(), ms, waiting, QStringList({"inner"}), world.share);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(childTexts(waiting), QStringList({"inner"}));
    QTRY_COMPARE(childTexts(waiting->child(0)), below);
}

void tst_FileSystemStalls::manyStalledFavoritesLeaveWorkersToTheRest()
{
    // More than the workers' 64 threads: each stalled listing holds one.
    const int stalledFavorites = 70;
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"local/sub"}));
    const QString localFavorite = QDir(env.root()).filePath(QStringLiteral("local-favorite"));
    QVERIFY(makeFolders(localFavorite, {"own"}));
    StallingShare share(env.root());
    if (!share.fs.unavailableReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FUSE file system: ") + share.fs.unavailableReason()));
    QStringList favorites;
    for (int i = 0; i < stalledFavorites; ++i) {
        const QString name = QStringLiteral("share/f%1").arg(i);
        QVERIFY(makeFolders(share.folder, {name + QStringLiteral("/inner")}));
        favorites.append(share.path(name));
    }
    favorites.append(localFavorite);
    QVERIFY(storeFavorites(env, favorites));
    QVERIFY(share.fs.stall());

    QElapsedTimer clock;
    clock.start();
    FileSystemView panel;
    const qint64 ms = clock.elapsed();
    const int threads = ListingWorkers::threadCount();
    qInfo("%d stalled favorites: the panel was built in %lld ms, with %d listing threads",
          stalledFavorites, ms, threads);
    QVERIFY2(ms < generousMs, qPrintable(QString::number(ms)));
    const QTreeWidgetItem *section = favoritesSection(panel);
    QCOMPARE(section->childCount(), stalledFavorites + 1);
    // The folders that answer list, whatever is stalled: the last favorite and the Desktop.
    QTRY_COMPARE(childTexts(section->child(stalledFavorites)), QStringList({"own"}));
    verifyComplete(panel, env.desktopPath());
    // The share holds a few threads, not one per favorite.
    QVERIFY2(threads < stalledFavorites / 2, qPrintable(QString::number(threads)));

    QVERIFY(share.fs.answer());
    for (int i = 0; i < stalledFavorites; ++i)
        QTRY_COMPARE(childTexts(section->child(i)), QStringList({"inner"}));
}

void tst_FileSystemStalls::hostShowsAndQuitsWhileStalled_data()
{
    QTest::addColumn<bool>("startOnShare"); // the demo's file list starts in the stalled folder

    QTest::newRow("a stalled favorite") << false;
    QTest::newRow("the file list on the stalled share") << true;
}

void tst_FileSystemStalls::hostShowsAndQuitsWhileStalled()
{
    QFETCH(bool, startOnShare);
    TestEnvironment env;
    StallingShare share(env.root());
    if (!share.fs.unavailableReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FUSE file system: ") + share.fs.unavailableReason()));
    QVERIFY(storeFavorites(env, {share.path(QStringLiteral("share"))}));
    QVERIFY(share.fs.stall());

    // The demo host shows its window, saves a picture of it once it has settled, and quits,
    // while the share still holds the listings that its panel and its file list started.
    const QString shot = QDir(env.root()).filePath(QStringLiteral("shot.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The leak checker stops every thread at the exit, which it cannot do to one that the
    // kernel holds for the file system: it would wait for the share.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    QProcess demo;
    demo.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    QStringList arguments({QStringLiteral("--screenshot"), shot});
    if (startOnShare)
        arguments.append(share.path(QStringLiteral("share/inner")));
    demo.start(QStringLiteral(DEMO_BINARY), arguments);
    QVERIFY(demo.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(shot).size() > 0 || demo.state() == QProcess::NotRunning, int(generousMs));
    const qint64 shownMs = clock.elapsed();
    // Linux keeps a thread whose request the file system has taken in the kernel until the
    // request is answered, so the process ends only then; its own exit must be done before.
    QTRY_VERIFY_WITH_TIMEOUT(hasExited(demo), int(generousMs));
    const qint64 quitMs = clock.elapsed();
    qInfo("the demo host showed its window within %lld ms and had quit after %lld ms", shownMs, quitMs);
    QVERIFY(share.fs.answer());
    QVERIFY(demo.waitForFinished(int(generousMs)));
    QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(demo.exitCode(), 0);
    QVERIFY(QFileInfo(shot).size() > 0);
}

void tst_FileSystemStalls::stallRuleEndsWithTheEventThatDeletedItsPanel()
{
    // The patience for a listing that stops stepping, and the shorter one for the further
    // listings that stall in the handling of the same event.
    const qint64 patienceMs = 150;
    TestEnvironment env;
    StallingShare share(env.root());
    if (!share.fs.unavailableReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FUSE file system: ") + share.fs.unavailableReason()));
    QVERIFY(share.fs.stall());
    // A panel whose favorite stalls while it is built, deleted before the event loop runs again.
    QVERIFY(storeFavorites(env, {share.path(QStringLiteral("share"))}));
    std::unique_ptr<FileSystemView> first(new FileSystemView);
    first.reset();
    QCoreApplication::processEvents();

    // A favorite of its own: a listing once given up is not waited for again.
    QVERIFY(storeFavorites(env, {share.path(QStringLiteral("share/inner"))}));
    QElapsedTimer clock;
    clock.start();
    const FileSystemView second;
    const qint64 ms = clock.elapsed();
    qInfo("the second panel waited %lld ms for its stalled favorite", ms);
    QVERIFY2(ms >= patienceMs, qPrintable(QString::number(ms)));
    QVERIFY(share.fs.answer());
}

void tst_FileSystemStalls::asteriskWorkIsBoundedPerPress()
{
    // Far more than one press may list: the bound is some thousands of listings.
    const qint64 maxListingsPerPress = 2000 + 11;
    TestEnvironment env;
    StallingShare share(env.root());
    if (!share.fs.unavailableReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FUSE file system: ") + share.fs.unavailableReason()));
    // Ten links to itself in every folder: each level lists ten times the one before.
    for (int i = 0; i < 10; ++i)
        QVERIFY(QFile::link(QStringLiteral("."), QDir(share.folder).filePath(QStringLiteral("loop/l%1").arg(i))));
    QVERIFY(storeFavorites(env, {share.path(QStringLiteral("loop"))}));
    ShownPanel panel;
    QVERIFY(panel.isReady());
    QTreeWidget *tree = panel.tree();
    QTreeWidgetItem *loop = favoritesSection(panel)->child(0);
    QCOMPARE(loop->childCount(), 10);
    panel.setCurrent(loop);

    qint64 most = 0;
    QVector<qint64> listed;
    for (int press = 0; press < 11; ++press) {
        const qint64 before = share.fs.foldersOpened();
        if (press < 10) {
            QTest::keyClick(tree, Qt::Key_Asterisk);
        } else {
            // Held down: the repeats list nothing.
            QTest::keyPress(tree, Qt::Key_Asterisk);
            for (int repeat = 0; repeat < 30; ++repeat) {
                QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"), true);
                QCoreApplication::sendEvent(tree, &repeated);
            }
            QTest::keyRelease(tree, Qt::Key_Asterisk);
        }
        listed.append(share.fs.foldersOpened() - before);
        most = qMax(most, listed.last());
    }
    qInfo() << "folders listed by each press (the last one held down):" << listed;
    // Unbounded, the fifth press alone would list 100,000 folders.
    QVERIFY2(most <= maxListingsPerPress, qPrintable(QString::number(most)));
    // Every press goes on from where the one before stopped.
    for (const qint64 count : qAsConst(listed))
        QVERIFY(count > 0);
}

// The live refresh on a share: listed on its ticks (here every tick, where the panel waits ten
// seconds), never making the GUI thread wait, and asked nothing more while a listing stalls.
void tst_FileSystemStalls::liveRefreshAsksAStalledFolderOnce()
{
    TestEnvironment env;
    StallingShare share(env.root());
    if (!share.fs.unavailableReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FUSE file system: ") + share.fs.unavailableReason()));
    QVERIFY(storeFavorites(env, {share.path(QStringLiteral("share"))}));
    ShownPanel panel(QSize(400, 600));
    QVERIFY(panel.isReady());
    auto *refresh = panel.tree()->findChild<LiveRefresh *>();
    const qint64 atStart = share.fs.foldersOpened();
    refresh->tick();
    QTRY_VERIFY(share.fs.foldersOpened() > atStart);
    QVERIFY(!refresh->isWatched(share.path(QStringLiteral("share"))));
    QTest::qWait(100); // anything else of the first tick reaches the share
    const qint64 listedOnce = share.fs.foldersOpened();
    // A FUSE folder waits for its ten seconds.
    refresh->tick();
    QTest::qWait(100);
    QCOMPARE(share.fs.foldersOpened(), listedOnce);

    refresh->setSlowInterval(0);
    refresh->tick();
    QTRY_VERIFY(share.fs.foldersOpened() > listedOnce);
    QTest::qWait(100);
    const qint64 beforeStall = share.fs.foldersOpened();
    QVERIFY(share.fs.stall());
    QElapsedTimer clock;
    qint64 longestMs = 0;
    for (int i = 0; i < 10; ++i) {
        clock.start();
        refresh->tick();
        longestMs = qMax(longestMs, clock.elapsed());
        QTest::qWait(20);
    }
    qInfo("ten ticks with the share stalled: the longest took %lld ms", longestMs);
    QVERIFY(longestMs < generousMs);
    QVERIFY(share.fs.answer());
    // One listing, the first tick's, was waiting; a second would have been started by a later one.
    QTRY_COMPARE(share.fs.foldersOpened(), beforeStall + 1);
    QTest::qWait(200);
    QCOMPARE(share.fs.foldersOpened(), beforeStall + 1);
    refresh->tick();
    QTRY_COMPARE(share.fs.foldersOpened(), beforeStall + 2);
}

// A folder below a Desktop link into the share: its path tells nothing of the share, and the
// watch's lookup of it waits for the share. The host never waits for that: the tick, which the
// watched folders fall back to meanwhile, returns at once and brings a folder made in one, and
// the panel goes at once.
void tst_FileSystemStalls::watchHeldUpByTheShareFallsBackToTheTick()
{
#ifndef Q_OS_LINUX
    QSKIP("folders are watched on Linux only");
#endif
    TestEnvironment env;
    StallingShare share(env.root());
    if (!share.fs.unavailableReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no FUSE file system: ") + share.fs.unavailableReason()));
    const QDir desktopFolder(env.desktopPath());
    QVERIFY(makeFolders(env.desktopPath(), {"alocal"}));
    QVERIFY(QFile::link(share.path(QStringLiteral("share")), desktopFolder.filePath(QStringLiteral("far"))));
    auto panel = std::make_unique<ShownPanel>(QSize(400, 600));
    QVERIFY(panel->isReady());
    QTreeWidgetItem *desktop = desktopSection(*panel);
    QTRY_VERIFY(childByText(desktop, QStringLiteral("far")));
    QTreeWidgetItem *local = childByText(desktop, QStringLiteral("alocal"));
    QTreeWidgetItem *far = childByText(desktop, QStringLiteral("far"));
    far->setExpanded(true);
    QTRY_COMPARE(childTexts(far), QStringList({"inner"}));
    auto *refresh = panel->tree()->findChild<LiveRefresh *>();
    refresh->tick();
    QTRY_VERIFY(refresh->isWatched(local->toolTip(0)));
    // Watched nowhere on the share.
    QVERIFY(!refresh->isWatched(far->child(0)->toolTip(0)));
    far->setExpanded(false);
    refresh->tick();

    QVERIFY(share.fs.stall());
    far->setExpanded(true);
    QElapsedTimer clock;
    clock.start();
    refresh->tick();
    qInfo("the tick that hands the watches over returned in %lld ms", clock.elapsed());
    QVERIFY(clock.elapsed() < generousMs);
    QTRY_VERIFY(!refresh->isWatched(local->toolTip(0)));
    QVERIFY(desktopFolder.mkpath(QStringLiteral("alocal/made")));
    qint64 longestMs = 0;
    QVERIFY(QTest::qWaitFor([&] {
        clock.start();
        refresh->tick();
        longestMs = qMax(longestMs, clock.elapsed());
        return childTexts(local) == QStringList({"made"});
    }));
    QVERIFY(longestMs < generousMs);
    clock.start();
    panel.reset();
    qInfo("the panel went in %lld ms while its watch waited for the share", clock.elapsed());
    QVERIFY(clock.elapsed() < generousMs);
    QVERIFY(share.fs.answer());
}

QTEST_MAIN(tst_FileSystemStalls)
#include "tst_filesystem_stalls.moc"
