// SPDX-License-Identifier: BSD-3-Clause
#include "PanelCases.h"

#include "FakeHost.h"
#include "FileSystemView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Drives the panel through four timed operations and counts the tree items each one leaves, so
// that a time can be set beside the work done. Each case builds a fresh panel through newPanel(),
// which times the construction only when it is handed a Run; the other cases start their own timer
// once the panel stands. The enumerators serve as top-level row numbers of the tree, so their
// order has to match that of the panel's sections.
enum Section { FavoritesSection, DesktopSection, ComputerSection };

// Past this, a case gives up waiting for what it expects, and shows what it found.
constexpr int settleTimeoutMs = 60000;
constexpr int shownSettleMs = 3000;

QTreeWidget *treeOf(const FileSystemView &panel)
{
    return panel.findChild<QTreeWidget *>(QStringLiteral("FileSystemTreeWidget"));
}

QTreeWidgetItem *section(const FileSystemView &panel, Section which)
{
    return treeOf(panel)->topLevelItem(which);
}

// Leaves out item itself: two children, one of which has three of its own, give 2 + 3 = 5.
qint64 descendants(const QTreeWidgetItem *item)
{
    qint64 count = item->childCount();
    for (int i = 0; i < item->childCount(); ++i)
        count += descendants(item->child(i));
    return count;
}

// The folders listed below the children of item, as the listings that filled them found them.
qint64 listedBelowChildren(const QTreeWidgetItem *item)
{
    return descendants(item) - item->childCount();
}

qint64 treeItems(const FileSystemView &panel)
{
    const QTreeWidget *tree = treeOf(panel);
    qint64 count = tree->topLevelItemCount();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        count += descendants(tree->topLevelItem(i));
    return count;
}

// Runs the event loop until done() holds and no other thread of the process is at work (so
// that no listing is under way: one that came late has been posted), then delivers what was
// posted. The time, stored in run, covers the listings that came late and the save that an
// addition leaves to the end of the event loop's turn.
void settle(const RunTimer &timer, Run *run, const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(settleTimeoutMs);
    for (;;) {
        const bool quiet = othersAsleep();
        QCoreApplication::processEvents();
        if ((quiet && done()) || deadline.hasExpired())
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    timer.finish(run);
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<FileSystemView> newPanel(const Fixture &fixture, Fixture::Config config)
{
    fixture.use(config);
    return std::make_unique<FileSystemView>();
}

bool fileHolds(const QString &file, const QString &path)
{
    QFile favorites(file);
    return favorites.open(QIODevice::ReadOnly) && favorites.readAll().contains(QFile::encodeName(path));
}

void expandChildren(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setExpanded(true);
}

Run collapseAndExpand(QTreeWidgetItem *item)
{
    Run run;
    const RunTimer timer;
    item->setExpanded(false);
    item->setExpanded(true);
    settle(timer, &run, [] { return true; });
    run.folders = listedBelowChildren(item);
    return run;
}

} // namespace

namespace PanelCases {

Run constructWithDesktop(const Fixture &fixture, Fixture::Config config, qint64 expected, double *bytesPerItem)
{
    Run run;
    fixture.use(config);
    const qint64 before = heapBytesInUse();
    const RunTimer timer;
    const FileSystemView panel;
    const auto found = [&] {
        return descendants(section(panel, DesktopSection)) + listedBelowChildren(section(panel, ComputerSection));
    };
    settle(timer, &run, [&] { return found() >= expected; });
    run.folders = found();
    if (bytesPerItem)
        *bytesPerItem = double(heapBytesInUse() - before) / treeItems(panel);
    return run;
}

Run collapseAndExpandDesktop(const Fixture &fixture, Fixture::Config config)
{
    const std::unique_ptr<FileSystemView> panel = newPanel(fixture, config);
    return collapseAndExpand(section(*panel, DesktopSection));
}

Run collapseAndExpandDeepDesktop(const Fixture &fixture)
{
    const std::unique_ptr<FileSystemView> panel = newPanel(fixture, Fixture::DesktopIsDeep);
    QTreeWidgetItem *desktop = section(*panel, DesktopSection);
    expandChildren(desktop);
    for (int i = 0; i < desktop->childCount(); ++i)
        expandChildren(desktop->child(i));
    Run setUp;
    settle(RunTimer(), &setUp, [] { return true; });
    Run run = collapseAndExpand(desktop);
    run.folders = descendants(desktop);
    return run;
}

Run constructWithStoredFavorites(const Fixture &fixture, qint64 expected)
{
    Run run;
    fixture.use(Fixture::StoredFavorites);
    const RunTimer timer;
    const FileSystemView panel;
    const auto found = [&] {
        return descendants(section(panel, DesktopSection))
            + listedBelowChildren(section(panel, FavoritesSection))
            + listedBelowChildren(section(panel, ComputerSection));
    };
    settle(timer, &run, [&] { return found() >= expected; });
    run.folders = found();
    return run;
}

Run addAndExpandHugeFavorite(const Fixture &fixture, qint64 expected)
{
    fixture.forgetFavorites();
    const QString file = fixture.favoritesFile(Fixture::NoFavorites);
    const std::unique_ptr<FileSystemView> panel = newPanel(fixture, Fixture::NoFavorites);
    TestFileView fileView;
    panel->BindingConnectionsWithWidget(&fileView);
    QTreeWidgetItem *favorites = section(*panel, FavoritesSection);

    Run run;
    const RunTimer timer;
    // The host returns to its event loop after the signal, which saves the addition; the
    // user's press to expand comes after that.
    emit fileView.sglAddFavoritesItem(fixture.huge());
    QCoreApplication::processEvents();
    QTreeWidgetItem *huge = favorites->child(favorites->childCount() - 1);
    huge->setExpanded(true);
    settle(timer, &run, [&] { return descendants(huge) >= expected && fileHolds(file, fixture.huge()); });
    run.folders = descendants(huge);
    return run;
}

double idleWakeUpsPerSecond(const Fixture &fixture, Shown shown, int seconds)
{
    const std::unique_ptr<FileSystemView> panel = newPanel(fixture, Fixture::DesktopIsWide);
    if (shown == Shown::Yes) {
        panel->resize(400, 600);
        panel->show();
    }
    panel->StartFolderChecked();
    Run setUp;
    settle(RunTimer(), &setUp, [] { return true; });
    // The first ticks of a shown panel take what it follows on screen.
    runEventLoop(shown == Shown::Yes ? shownSettleMs : 0);
    const qint64 before = contextSwitches();
    runEventLoop(seconds * 1000);
    return double(contextSwitches() - before) / seconds;
}

} // namespace PanelCases
