// SPDX-License-Identifier: BSD-3-Clause
// The tree following the disk with no press: the folders on screen and their parents watched
// (Linux) or listed again on each tick of the drive poll, applied when they come; the watches
// following the screen; what it costs with many expanded folders, while hidden, and under a burst
// of new folders.

#include "FileSystemView.h"
#include "ListingWorkers_p.h"
#include "LiveRefresh_p.h"
#include "ShownPanel.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <utility>

namespace {

LiveRefresh *refreshOf(const FileSystemView &panel)
{
    return treeOf(panel)->findChild<LiveRefresh *>();
}

// Ticks until pred() holds, as the poll would, without waiting a second between ticks.
template<typename Pred>
bool tickUntil(const FileSystemView &panel, Pred pred)
{
    return QTest::qWaitFor([&] {
        refreshOf(panel)->tick();
        return pred();
    });
}

// Until pred() holds: where folders are watched with no tick, elsewhere ticking.
template<typename Pred>
bool followUntil(const FileSystemView &panel, Pred pred)
{
#ifdef Q_OS_LINUX
    Q_UNUSED(panel)
    return QTest::qWaitFor(pred);
#else
    return tickUntil(panel, pred);
#endif
}

// Where folders are watched, a tick takes the watches; elsewhere nothing is needed before a change,
// and a tick's listing now would hold the folder open while the test renames it.
void startFollowing(const FileSystemView &panel)
{
#ifdef Q_OS_LINUX
    refreshOf(panel)->tick();
#else
    Q_UNUSED(panel)
#endif
}

#ifdef Q_OS_LINUX
// The listings that idle ticks start once those of the watches just taken came: none.
quint64 listingsOverIdleTicks(const FileSystemView &panel)
{
    quint64 settled = ListingWorkers::startedCount();
    const bool came = QTest::qWaitFor([&] {
        QTest::qWait(2 * FolderWatcher::coalesceMs);
        const quint64 now = ListingWorkers::startedCount();
        return std::exchange(settled, now) == now;
    });
    if (!came)
        return std::numeric_limits<quint64>::max();
    for (int i = 0; i < 5; ++i) {
        refreshOf(panel)->tick();
        QTest::qWait(FolderWatcher::coalesceMs);
    }
    return ListingWorkers::startedCount() - settled;
}
#endif

constexpr QSize panelSize(400, 600);

} // namespace

class tst_LiveRefresh : public QObject
{
    Q_OBJECT

private slots:
    void followsTheDisk_data();
    void followsTheDisk();
    void goneFavoriteTurnsGreyAndBack();
    void watchesFollowTheScreen();
    void shownFoldersCanBeRenamedAndDeleted();
    void hiddenPanelListsNothing();
    void listingsPerTickAreBounded();
    void burstOfNewFolders();
};

void tst_LiveRefresh::followsTheDisk_data()
{
    QTest::addColumn<QString>("change");   // "+name" made, "-name" removed, below Desktop/Open
    QTest::addColumn<QStringList>("shown"); // the children of the changed folder's item then
    QTest::newRow("made on the Desktop") << "+Desktop/New" << QStringList({"New", "Open", "Zeta"});
    QTest::newRow("removed on the Desktop") << "-Desktop/Zeta" << QStringList({"Open"});
    QTest::newRow("made under an open folder") << "+Open/b2" << QStringList({"a", "b2", "c"});
    QTest::newRow("removed under an open folder") << "-Open/c" << QStringList({"a"});
    QTest::newRow("made under a closed child") << "+Open/a/x" << QStringList({"inner", "x"});
    QTest::newRow("last removed under a closed child") << "-Open/c/y" << QStringList();
}

// The current item, the expanded state and the untouched branches stay, as on an expansion.
void tst_LiveRefresh::followsTheDisk()
{
    QFETCH(QString, change);
    QFETCH(QStringList, shown);
    TestEnvironment env;
    const QString desktop = env.desktopPath();
    QVERIFY(makeFolders(desktop, {"Open/a/inner", "Open/c/y", "Zeta"}));
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    QTreeWidgetItem *open = childByText(desktopSection(panel), QStringLiteral("Open"));
    open->setExpanded(true);
    QTreeWidgetItem *a = childByText(open, QStringLiteral("a"));
    panel.tree()->setCurrentItem(a);

    const QString relative = change.mid(1).section(QLatin1Char('/'), 1);
    const QString path = QDir(desktop).filePath(change.startsWith(QLatin1String("+Desktop"))
                                                    || change.startsWith(QLatin1String("-Desktop"))
                                                ? relative
                                                : QStringLiteral("Open/") + relative);
    QTreeWidgetItem *changed = itemByTexts(panel, QStringList({"Desktop"})
                                                             + QFileInfo(path).path().mid(desktop.size() + 1)
                                                                   .split(QLatin1Char('/'), Qt::SkipEmptyParts));
    QVERIFY(changed);
#ifdef Q_OS_LINUX
    startFollowing(panel);
    QTRY_VERIFY(refreshOf(panel)->isWatched(changed->toolTip(0)));
    QCOMPARE(listingsOverIdleTicks(panel), quint64(0));
#endif
    QVERIFY(change.startsWith(QLatin1Char('+')) ? QDir().mkpath(path) : QDir(path).removeRecursively());
    QVERIFY(followUntil(panel, [&] { return childTexts(changed) == shown; }));
    QCOMPARE(childTexts(changed), shown);
    QVERIFY(open->isExpanded());
    QCOMPARE(panel.tree()->currentItem(), a);
    QCOMPARE(childTexts(a), QFileInfo(path).path().endsWith(QLatin1String("/a")) ? shown : QStringList({"inner"}));
}

void tst_LiveRefresh::goneFavoriteTurnsGreyAndBack()
{
    TestEnvironment env;
    const QString folder = QDir(env.root()).filePath(QStringLiteral("kept"));
    QVERIFY(makeFolders(folder, {"sub"}));
    QVERIFY(storeFavoritesFile(env.favoritesFile(), {folder}));
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    QTreeWidgetItem *favorite = favoritesSection(panel)->child(0);
    const auto isGrey = [favorite] { return favorite->data(0, Qt::ForegroundRole).isValid(); };
    QVERIFY(!isGrey());
    startFollowing(panel);
    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".moved")));
    QVERIFY(followUntil(panel, isGrey));
    QCOMPARE(childTexts(favorite), QStringList());
    // Its return is heard of through its parent.
    startFollowing(panel);
    QVERIFY(QDir().rename(folder + QStringLiteral(".moved"), folder));
    QVERIFY(followUntil(panel, [&] { return !isGrey() && childTexts(favorite) == QStringList({"sub"}); }));
}

// Nothing of the panel's holds a shown folder open: on Windows a handle on a folder (as a change
// notification takes) keeps others from renaming or deleting it and its parents.
void tst_LiveRefresh::shownFoldersCanBeRenamedAndDeleted()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"Outer/Open/inner/deep"}));
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    panel.StartFolderChecked();
    QTreeWidgetItem *outer = childByText(desktopSection(panel), QStringLiteral("Outer"));
    outer->setExpanded(true);
    outer->child(0)->setExpanded(true);
    outer->child(0)->child(0)->setExpanded(true);
    refreshOf(panel)->tick();
    QDir desktop(env.desktopPath());
    // Each listing holds its folder open for as long as it reads, as any program's does; the
    // rename is tried again until none runs.
    int tries = 0;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(QTest::qWaitFor([&] {
        ++tries;
        return desktop.rename(QStringLiteral("Outer"), QStringLiteral("Renamed"));
    }));
    qInfo("the expanded folder's parent renamed at the %d. try, after %lld ms", tries, clock.elapsed());
    QVERIFY(tickUntil(panel, [&] { return childTexts(desktopSection(panel)) == QStringList({"Renamed"}); }));
    QVERIFY(childByText(desktopSection(panel), QStringLiteral("Renamed")));
    QVERIFY(desktop.rename(QStringLiteral("Renamed/Open"), QStringLiteral("Open")));
    QVERIFY(QDir(desktop.filePath(QStringLiteral("Renamed"))).removeRecursively());
    QVERIFY(QDir(desktop.filePath(QStringLiteral("Open"))).removeRecursively());
    QVERIFY(tickUntil(panel, [&] { return desktopSection(panel)->childCount() == 0; }));
}

// The folders on screen and their parents are watched, and no others: the watches follow a
// collapse and a scroll, and end when the panel is hidden or the ticks stop.
void tst_LiveRefresh::watchesFollowTheScreen()
{
#ifndef Q_OS_LINUX
    QSKIP("folders are watched on Linux only");
#endif
    TestEnvironment env;
    QStringList folders;
    for (int i = 0; i < 100; ++i)
        folders.append(QStringLiteral("f%1/sub").arg(i, 3, 10, QLatin1Char('0')));
    QVERIFY(makeFolders(env.desktopPath(), folders));
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    LiveRefresh *refresh = refreshOf(panel);
    QTreeWidgetItem *desktop = desktopSection(panel);
    QTreeWidgetItem *first = desktop->child(0);
    QTreeWidgetItem *last = desktop->child(99);
    first->setExpanded(true);
    const QString sub = first->child(0)->toolTip(0);
    refresh->tick();
    QTRY_VERIFY(refresh->isWatched(sub));
    QVERIFY(refresh->isWatched(desktop->toolTip(0)));
    QVERIFY(!refresh->isWatched(last->toolTip(0)));

    first->setExpanded(false);
    refresh->tick();
    QTRY_VERIFY(!refresh->isWatched(sub));
    panel.tree()->scrollToItem(last, QAbstractItemView::PositionAtBottom);
    refresh->tick();
    QTRY_VERIFY(refresh->isWatched(last->toolTip(0)));
    QVERIFY(!refresh->isWatched(first->toolTip(0)));

    panel.hide();
    refresh->tick();
    QTRY_VERIFY(!refresh->isWatched(last->toolTip(0)));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    refresh->tick();
    QTRY_VERIFY(refresh->isWatched(last->toolTip(0)));
    // The host stopped polling.
    QTRY_VERIFY_WITH_TIMEOUT(!refresh->isWatched(last->toolTip(0)), 10000);
}

void tst_LiveRefresh::hiddenPanelListsNothing()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"a", "b"}));
    FileSystemView panel;
    const quint64 before = ListingWorkers::startedCount();
    refreshOf(panel)->tick();
    QCOMPARE(ListingWorkers::startedCount(), before);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The construction's listings may still be under way, and are not started again.
    QVERIFY(tickUntil(panel, [&] { return ListingWorkers::startedCount() > before; }));
}

// Many expanded folders: only those on screen and their parents are watched or listed, at most
// maxFoldersPerTick, however tall the window.
void tst_LiveRefresh::listingsPerTickAreBounded()
{
    TestEnvironment env;
    QStringList folders;
    for (int i = 0; i < 500; ++i)
        folders.append(QStringLiteral("f%1/sub/deeper").arg(i, 3, 10, QLatin1Char('0')));
    QVERIFY(makeFolders(env.desktopPath(), folders));
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    QTreeWidgetItem *desktop = desktopSection(panel);
    for (int i = 0; i < desktop->childCount(); ++i) {
        desktop->child(i)->setExpanded(true);
        desktop->child(i)->child(0)->setExpanded(true);
    }
    LiveRefresh *refresh = refreshOf(panel);
    const auto watchedCount = [&] {
        int count = 0;
        for (QTreeWidgetItemIterator item(panel.tree()); *item; ++item)
            count += refresh->isWatched((*item)->toolTip(0));
        return count;
    };
    for (const int height : {600, 20000}) {
        panel.resize(400, height);
        QTest::qWait(0);
        const quint64 before = ListingWorkers::startedCount();
        refresh->tick();
        const quint64 listed = ListingWorkers::startedCount() - before;
#ifdef Q_OS_LINUX
        QTRY_VERIFY(watchedCount() > 0);
#endif
        const int watched = watchedCount();
        qInfo("1,500 folders expanded, a window %d pixels tall: %llu listings in one tick, %d folders watched",
              height, listed, watched);
        QVERIFY(listed + watched > 0);
        QVERIFY(listed <= quint64(LiveRefresh::maxFoldersPerTick));
        QVERIFY(watched <= LiveRefresh::maxFoldersPerTick);
    }
}

// A build writing 1,000 folders a second below an open folder while the poll ticks: the tree
// comes to what the disk holds, and the figures show what each tick cost the GUI thread.
void tst_LiveRefresh::burstOfNewFolders()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"build"}));
    const QString build = QDir(env.desktopPath()).filePath(QStringLiteral("build"));
    ShownPanel panel(panelSize);
    QVERIFY(panel.isReady());
    QTreeWidgetItem *open = childByText(desktopSection(panel), QStringLiteral("build"));
    open->setExpanded(true);

    constexpr int total = 3000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < total; ++i) {
            QDir().mkpath(QStringLiteral("%1/out%2/obj").arg(build).arg(i, 4, 10, QLatin1Char('0')));
            if (i % 10 == 9)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        done = true;
    });
    const quint64 listingsBefore = ListingWorkers::startedCount();
    QVector<qint64> tickUs;
    QElapsedTimer clock;
    // The event loop's longest absence, the listings' application included.
    QElapsedTimer sinceLoop;
    qint64 longestGapMs = 0;
    QTimer loop;
    QObject::connect(&loop, &QTimer::timeout, [&] { longestGapMs = qMax(longestGapMs, sinceLoop.restart()); });
    sinceLoop.start();
    loop.start(10);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        clock.start();
        refreshOf(panel)->tick();
        tickUs.append(clock.nsecsElapsed() / 1000);
    });
    poll.start(1000);
    const bool complete = QTest::qWaitFor([&] { return done && open->childCount() == total; }, 60000);
    poll.stop();
    writer.join();
    QVERIFY(complete);
    std::sort(tickUs.begin(), tickUs.end());
    qInfo("%d folders made in bursts of 10 every 10 ms below an open folder: %d ticks, GUI thread per "
          "tick median %lld us, longest %lld us; %llu listings; the event loop away for at most %lld ms "
          "(10 ms timer)",
          total, int(tickUs.size()), tickUs.value(tickUs.size() / 2), tickUs.value(tickUs.size() - 1),
          ListingWorkers::startedCount() - listingsBefore, longestGapMs);
    QCOMPARE(childTexts(open).first(), QStringLiteral("out0000"));
}

QTEST_MAIN(tst_LiveRefresh)
#include "tst_live_refresh.moc"
