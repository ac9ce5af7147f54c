// SPDX-License-Identifier: BSD-3-Clause
#include "PanelCases.h"

#include "FakeHost.h"
#include "Fixture.h"
#include "FileSystemView.h"

#include <QTreeWidget>

#include <memory>

namespace {

// Drives the panel through four timed operations and counts the tree items each one leaves, so
// that a time can be set beside the work done. Each case builds a fresh panel through newPanel(),
// which times the construction only when it is handed a Run; the other cases start their own timer
// once the panel stands. The enumerators serve as top-level row numbers of the tree, so their
// order has to match that of the panel's sections.
enum Section { FavoritesSection, DesktopSection, ComputerSection };

QTreeWidgetItem *section(const FileSystemView &panel, Section which)
{
    return panel.findChild<QTreeWidget *>(QStringLiteral("FileSystemTreeWidget"))->topLevelItem(which);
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
    const QTreeWidget *tree = panel.findChild<QTreeWidget *>(QStringLiteral("FileSystemTreeWidget"));
    qint64 count = tree->topLevelItemCount();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        count += descendants(tree->topLevelItem(i));
    return count;
}

std::unique_ptr<FileSystemView> newPanel(const Fixture &fixture, Fixture::Config config, Run *run)
{
    // Selected before the panel is constructed, and before the timer starts, so that the switch is
    // not part of the time.
    fixture.use(config);
    QElapsedTimer timer;
    timer.start();
    auto panel = std::make_unique<FileSystemView>();
    if (run)
        run->ms = elapsedMs(timer);
    return panel;
}

} // namespace

namespace PanelCases {

Run constructWithWideDesktop(const Fixture &fixture, double *bytesPerItem)
{
    Run run;
    // Read before the panel exists, so the difference is what the construction left resident:
    // 7,000,000 bytes over 10,000 items are 700 per item.
    const qint64 before = settledResidentBytes();
    const std::unique_ptr<FileSystemView> panel = newPanel(fixture, Fixture::DesktopIsWide, &run);
    *bytesPerItem = double(settledResidentBytes() - before) / treeItems(*panel);
    // The Desktop's own children count as found folders; of This Computer only what lies below its
    // children does.
    run.folders = descendants(section(*panel, DesktopSection))
        + listedBelowChildren(section(*panel, ComputerSection));
    return run;
}

Run collapseAndExpandDesktop(const Fixture &fixture)
{
    const std::unique_ptr<FileSystemView> panel = newPanel(fixture, Fixture::DesktopIsWide, nullptr);
    QTreeWidgetItem *desktop = section(*panel, DesktopSection);
    QElapsedTimer timer;
    timer.start();
    desktop->setExpanded(false);
    desktop->setExpanded(true);
    Run run;
    run.ms = elapsedMs(timer);
    // Leaves out the Desktop's direct children, as the other variants of this case are given those
    // children as the folders to list.
    run.folders = listedBelowChildren(desktop);
    return run;
}

Run constructWithStoredFavorites(const Fixture &fixture)
{
    Run run;
    const std::unique_ptr<FileSystemView> panel = newPanel(fixture, Fixture::StoredFavorites, &run);
    run.folders = descendants(section(*panel, DesktopSection))
        + listedBelowChildren(section(*panel, FavoritesSection))
        + listedBelowChildren(section(*panel, ComputerSection));
    return run;
}

Run addAndExpandHugeFavorite(const Fixture &fixture)
{
    // A favorites file left by the previous repetition would otherwise be there when the new panel
    // is constructed.
    fixture.forgetFavorites();
    const std::unique_ptr<FileSystemView> panel = newPanel(fixture, Fixture::NoFavorites, nullptr);
    TestFileView fileView;
    panel->BindingConnectionsWithWidget(&fileView);
    QTreeWidgetItem *favorites = section(*panel, FavoritesSection);

    QElapsedTimer timer;
    timer.start();
    addFavorite(fileView, fixture.huge());
    // Relies on the new favorite being appended: the last child is taken to be H.
    QTreeWidgetItem *huge = favorites->child(favorites->childCount() - 1);
    huge->setExpanded(true);
    Run run;
    run.ms = elapsedMs(timer);
    run.folders = descendants(huge);
    return run;
}

} // namespace PanelCases
