// SPDX-License-Identifier: BSD-3-Clause
// The tree following the disk with no press: the folders on screen and their parents listed
// again on each tick of the drive poll, applied when they come; what it costs with many
// expanded folders, while hidden, and under a burst of new folders.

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

#include <algorithm>
#include <atomic>
#include <thread>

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

constexpr QSize panelSize(400, 600);

} // namespace

class tst_LiveRefresh : public QObject
{
    Q_OBJECT

private slots:
    void followsTheDisk_data();
    void followsTheDisk();
    void goneFavoriteTurnsGreyAndBack();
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
    QVERIFY(change.startsWith(QLatin1Char('+')) ? QDir().mkpath(path) : QDir(path).removeRecursively());
    QTreeWidgetItem *changed = itemByTexts(panel, QStringList({"Desktop"})
                                                             + QFileInfo(path).path().mid(desktop.size() + 1)
                                                                   .split(QLatin1Char('/'), Qt::SkipEmptyParts));
    QVERIFY(changed);
    QVERIFY(tickUntil(panel, [&] { return childTexts(changed) == shown; }));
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
    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".moved")));
    QVERIFY(tickUntil(panel, isGrey));
    QCOMPARE(childTexts(favorite), QStringList());
    QVERIFY(QDir().rename(folder + QStringLiteral(".moved"), folder));
    // A listing that read the folder while it was away and asked whether it is one once it was
    // back finds it empty: the next tick fills it in.
    QVERIFY(tickUntil(panel, [&] { return !isGrey() && childTexts(favorite) == QStringList({"sub"}); }));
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
    refreshOf(panel)->tick();
    QVERIFY(ListingWorkers::startedCount() > before);
}

// Many expanded folders: only those on screen and their parents are listed, at most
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
    for (const int height : {600, 20000}) {
        panel.resize(400, height);
        QTest::qWait(0);
        const quint64 before = ListingWorkers::startedCount();
        refreshOf(panel)->tick();
        const quint64 listed = ListingWorkers::startedCount() - before;
        qInfo("1,500 folders expanded, a window %d pixels tall: %llu listings in one tick", height, listed);
        QVERIFY(listed > 0);
        QVERIFY(listed <= quint64(LiveRefresh::maxFoldersPerTick));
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
          "tick median %lld us, longest %lld us; the event loop away for at most %lld ms (10 ms timer)",
          total, int(tickUs.size()), tickUs.value(tickUs.size() / 2), tickUs.value(tickUs.size() - 1),
          longestGapMs);
    QCOMPARE(childTexts(open).first(), QStringLiteral("out0000"));
}

QTEST_MAIN(tst_LiveRefresh)
#include "tst_live_refresh.moc"
