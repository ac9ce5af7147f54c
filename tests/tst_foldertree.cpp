// SPDX-License-Identifier: BSD-3-Clause
// The folder tree: the listing rule, folder items, the laziness of the listing,
// and the Desktop section with its correction for an empty desktop location.

#include "FileSystemView.h"
#include "ShownPanel.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

namespace {

// Makes one fixture entry under base: "d:a/b" a folder (with its parents), "f:name" a file,
// "l:name=target" a link to target, relative to root: a symbolic link on Unix, a shortcut on
// Windows (whose name then ends in ".lnk").
bool makeEntry(const QString &root, const QString &base, const QString &entry)
{
    const QString what = entry.mid(2);
    if (entry.startsWith(QLatin1String("d:")))
        return makeFolders(base, {what});
    if (entry.startsWith(QLatin1String("f:")))
        return makeFile(QDir(base).filePath(what), "contents");
    if (entry.startsWith(QLatin1String("l:"))) {
        const QString name = what.section(QLatin1Char('='), 0, 0);
        const QString target = QDir(root).filePath(what.section(QLatin1Char('='), 1));
        return makeLink(QDir(base).filePath(name), target);
    }
    return false;
}

bool makeEntries(const QString &root, const QString &base, const QStringList &entries)
{
    if (!makeFolders(base, {QStringLiteral(".")}))
        return false;
    for (const QString &entry : entries) {
        if (!makeEntry(root, base, entry))
            return false;
    }
    return true;
}

// Link targets that every listing fixture can point at.
bool makeTargets(const QString &root)
{
    return makeFolders(root, {QStringLiteral("targets/folder/sub")})
        && makeFile(QDir(root).filePath(QStringLiteral("targets/file.txt")));
}

QStringList pathsUnder(const QString &base, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(QDir(base).filePath(name));
    return paths;
}

void addListingRows()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("case-insensitive order")
        << QStringList{"d:beta", "d:Alpha", "d:gamma"} << QStringList{"Alpha", "beta", "gamma"};
    QTest::newRow("case-insensitive order, mixed")
        << QStringList{"d:b", "d:A", "d:C", "d:a2", "d:B1"} << QStringList{"A", "a2", "b", "B1", "C"};
    QTest::newRow("files dropped")
        << QStringList{"f:file.txt", "d:kept", "f:Zeta", "f:noextension"} << QStringList{"kept"};
    QTest::newRow("hidden folder dropped")
        << QStringList{"d:.hidden/inside", "d:shown", "f:.hiddenfile"} << QStringList{"shown"};
    QTest::newRow("empty folder, no . or ..") << QStringList{} << QStringList{};
    QTest::newRow("only files") << QStringList{"f:a", "f:b.lnk"} << QStringList{};
    QTest::newRow("lnk suffix is exact")
        << QStringList{"d:y.Lnk", "d:lnk", "d:a.lnk.d", "d:b.lnk", "d:c.lnkx"}
        << QStringList{"a.lnk.d", "c.lnkx", "lnk", "y.Lnk"};
#ifdef Q_OS_WIN
    // Names differ in more than case here, and a link is a shortcut: Qt reports one that leads
    // to a folder as a directory, and the suffix drops it.
    QTest::newRow("folder x.lnk dropped") << QStringList{"d:x.lnk", "d:kept"} << QStringList{"kept"};
    QTest::newRow("folder x.LNK kept") << QStringList{"d:x.LNK"} << QStringList{"x.LNK"};
    QTest::newRow("shortcut to a folder dropped")
        << QStringList{"l:go.lnk=targets/folder", "d:plain"} << QStringList{"plain"};
    QTest::newRow("broken shortcut dropped")
        << QStringList{"l:broken.lnk=targets/missing", "d:real"} << QStringList{"real"};
    QTest::newRow("shortcut to a file dropped")
        << QStringList{"l:tofile.lnk=targets/file.txt", "d:real"} << QStringList{"real"};
    QTest::newRow("everything together")
        << QStringList{"d:zeta", "f:Beta.txt", "d:.git", "d:x.lnk", "d:Y.LNK", "l:Link.lnk=targets/folder",
                       "l:dead.lnk=targets/none", "l:doc.lnk=targets/file.txt", "d:alpha"}
        << QStringList{"alpha", "Y.LNK", "zeta"};
#else
    QTest::newRow("folder x.lnk dropped, x.LNK kept")
        << QStringList{"d:x.lnk", "d:x.LNK"} << QStringList{"x.LNK"};
    QTest::newRow("symlink to a folder")
        << QStringList{"l:link=targets/folder", "d:plain"} << QStringList{"link", "plain"};
    QTest::newRow("symlink x.lnk to a folder dropped")
        << QStringList{"l:go.lnk=targets/folder", "l:go.LNK=targets/folder"} << QStringList{"go.LNK"};
    QTest::newRow("broken link dropped")
        << QStringList{"l:broken=targets/missing", "d:real"} << QStringList{"real"};
    QTest::newRow("link to a file dropped")
        << QStringList{"l:tofile=targets/file.txt", "d:real"} << QStringList{"real"};
    QTest::newRow("everything together")
        << QStringList{"d:zeta", "f:Beta.txt", "d:.git", "d:x.lnk", "d:x.LNK", "l:Link=targets/folder",
                       "l:dead=targets/none", "l:doc=targets/file.txt", "d:alpha"}
        << QStringList{"alpha", "Link", "x.LNK", "zeta"};
#endif
}

void verifyFolderItems(const QTreeWidgetItem *item, const QString &base, const QStringList &expected)
{
    QCOMPARE(childTexts(item), expected);
    QCOMPARE(childPaths(item), pathsUnder(base, expected));
    for (int i = 0; i < item->childCount(); ++i) {
        QCOMPARE(item->child(i)->type(), int(QTreeWidgetItem::Type));
        QCOMPARE(item->child(i)->columnCount(), 1);
        QCOMPARE(item->child(i)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
        QVERIFY(!item->child(i)->isExpanded());
    }
}

void collapseAndExpand(QTreeWidgetItem *item)
{
    item->setExpanded(false);
    item->setExpanded(true);
}

bool invokeExpanded(FileSystemView &panel, QTreeWidgetItem *item)
{
    return QMetaObject::invokeMethod(&panel, "slotItemExpanded", Q_ARG(QTreeWidgetItem *, item));
}

// The items below item, one line each, indented by two spaces a level: the text, and " v"
// on an item that is expanded.
void appendBranch(const QTreeWidgetItem *item, int depth, QStringList *lines)
{
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        lines->append(QString(depth * 2, QLatin1Char(' ')) + child->text(0)
                      + (child->isExpanded() ? QStringLiteral(" v") : QString()));
        appendBranch(child, depth + 1, lines);
    }
}

QStringList branchLines(const QTreeWidgetItem *item)
{
    QStringList lines;
    appendBranch(item, 0, &lines);
    return lines;
}

// Every child of an expanded item is visible: it must hold what its folder holds, so that it
// shows an arrow exactly when it has a listable subfolder.
void verifyShownChildrenMatchTheDisk(const QTreeWidgetItem *expanded)
{
    for (int i = 0; i < expanded->childCount(); ++i) {
        const QTreeWidgetItem *child = expanded->child(i);
        QCOMPARE(childTexts(child), listedFolderNames(child->toolTip(0)));
        if (child->isExpanded())
            verifyShownChildrenMatchTheDisk(child);
    }
}

// "d:a/b" makes a folder, "r:a" removes one with its contents, "f:a" replaces one by a file.
bool changeDisk(const QString &base, const QString &change)
{
    const QString path = QDir(base).filePath(change.mid(2));
    if (change.startsWith(QLatin1String("d:")))
        return QDir().mkpath(path);
    const bool removed = QDir(path).removeRecursively();
    return change.startsWith(QLatin1String("f:")) ? removed && makeFile(path) : removed;
}

// The deepest level of items below item: 1 for its children, 0 when it has none.
int listedDepth(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (int i = 0; i < item->childCount(); ++i)
        depth = qMax(depth, 1 + listedDepth(item->child(i)));
    return depth;
}

} // namespace

class tst_FolderTree : public QObject
{
    Q_OBJECT

private slots:
    // Listing rule
    void listingRuleOnDesktop_data() { addListingRows(); }
    void listingRuleOnDesktop();
    void listingRuleOneLevelAhead_data() { addListingRows(); }
    void listingRuleOneLevelAhead();
    void listingRuleOnExpansion_data() { addListingRows(); }
    void listingRuleOnExpansion();
    void symlinkListedUnderItsOwnPath();

    // Laziness
    void desktopListsOneLevelAhead();
    void expansionListsTheLevelBelowItsChildren();
    void userExpansionThroughTheTree();
    void collapseAndExpandReplacesNotDuplicates();
    void wideExpansionGivesEachChildItsOwnListing();
    void reexpansionShowsTheDisk_data();
    void reexpansionShowsTheDisk();
    void reexpansionKeepsTheItemsThatStay();
    void sectionItemsAreNoFolders_data();
    void sectionItemsAreNoFolders();
    void asteriskExpandsOnlyWhatIsListed_data();
    void asteriskExpandsOnlyWhatIsListed();
    void expansionRefreshIgnores_data();
    void expansionRefreshIgnores();
    void asteriskHeldDownExpandsOnce_data();
    void asteriskHeldDownExpandsOnce();
    void pressRefreshesThePressedItem_data();
    void pressRefreshesThePressedItem();
    void caseTiesKeepTheOpenItem_data();
    void caseTiesKeepTheOpenItem();

    // Desktop section
    void desktopSectionIsSecondAndExpanded();
    void emptyDesktopHasNoChildren();
    void emptyDesktopGainsItsArrowOnPress();
    void missingDesktopFolderHasNoChildren();
    void desktopFromUserDirs();
    void emptyDesktopLocationStandsSecondWithoutChildren();
};

// ---------------------------------------------------------------- listing rule

void tst_FolderTree::listingRuleOnDesktop()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    QVERIFY(makeTargets(env.root()));
    QVERIFY(makeEntries(env.root(), env.desktopPath(), entries));

    FileSystemView panel;
    verifyFolderItems(desktopSection(panel), env.desktopPath(), expected);
}

void tst_FolderTree::listingRuleOneLevelAhead()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    const QString holder = QDir(env.desktopPath()).filePath(QStringLiteral("holder"));
    QVERIFY(makeTargets(env.root()));
    QVERIFY(makeEntries(env.root(), holder, entries));

    FileSystemView panel;
    QCOMPARE(childTexts(desktopSection(panel)), QStringList({QStringLiteral("holder")}));
    verifyFolderItems(desktopSection(panel)->child(0), holder, expected);
}

void tst_FolderTree::listingRuleOnExpansion()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    const QString sub = QDir(env.desktopPath()).filePath(QStringLiteral("holder/sub"));
    QVERIFY(makeTargets(env.root()));
    QVERIFY(makeEntries(env.root(), sub, entries));

    FileSystemView panel;
    QTreeWidgetItem *holder = desktopSection(panel)->child(0);
    QCOMPARE(childTexts(holder), QStringList({QStringLiteral("sub")}));
    QCOMPARE(holder->child(0)->childCount(), 0);
    holder->setExpanded(true);
    verifyFolderItems(holder->child(0), sub, expected);
}

void tst_FolderTree::symlinkListedUnderItsOwnPath()
{
#ifdef Q_OS_WIN
    QSKIP("Symbolic links need a privilege on Windows; its shortcuts are never listed.");
#endif
    TestEnvironment env;
    QVERIFY(makeTargets(env.root()));
    QVERIFY(makeEntries(env.root(), env.desktopPath(), {QStringLiteral("l:link=targets/folder")}));
    const QString link = QDir(env.desktopPath()).filePath(QStringLiteral("link"));

    FileSystemView panel;
    QTreeWidgetItem *item = childByText(desktopSection(panel), QStringLiteral("link"));
    QVERIFY(item);
    QCOMPARE(item->toolTip(0), link);
    // Its children are listed through the link, under the link's path, not the target's.
    QCOMPARE(childTexts(item), QStringList({QStringLiteral("sub")}));
    QCOMPARE(childPaths(item), QStringList({QDir(link).filePath(QStringLiteral("sub"))}));
}

// ---------------------------------------------------------------- laziness

void tst_FolderTree::desktopListsOneLevelAhead()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"beta/inner/deeper", "Alpha", "gamma/one", "gamma/two/three"}));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    QCOMPARE(desktop->toolTip(0), env.desktopPath());
    QCOMPARE(childTexts(desktop), QStringList({"Alpha", "beta", "gamma"}));
    // Every desktop folder has its own subfolders listed, so its arrow is right from the start...
    QCOMPARE(desktop->child(0)->childCount(), 0);
    QCOMPARE(childTexts(desktop->child(1)), QStringList({"inner"}));
    QCOMPARE(childTexts(desktop->child(2)), QStringList({"one", "two"}));
    QCOMPARE(childPaths(desktop->child(2)), pathsUnder(env.desktopPath(), {"gamma/one", "gamma/two"}));
    // ...and nothing deeper is read.
    QCOMPARE(desktop->child(1)->child(0)->childCount(), 0);
    QCOMPARE(desktop->child(2)->child(1)->childCount(), 0);
    for (int i = 0; i < desktop->childCount(); ++i)
        QVERIFY(!desktop->child(i)->isExpanded());
}

void tst_FolderTree::expansionListsTheLevelBelowItsChildren()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/A1/A1x/A1xx", "A/A2"}));
    FileSystemView panel;
    QTreeWidgetItem *a = childByText(desktopSection(panel), QStringLiteral("A"));
    QVERIFY(a);
    QTreeWidgetItem *a1 = a->child(0);
    QTreeWidgetItem *a2 = a->child(1);
    QCOMPARE(a1->childCount(), 0);

    a->setExpanded(true);
    // A's own children keep their identity and order; only their children are listed.
    QCOMPARE(a->child(0), a1);
    QCOMPARE(a->child(1), a2);
    QCOMPARE(childTexts(a1), QStringList({"A1x"}));
    QCOMPARE(childPaths(a1), pathsUnder(env.desktopPath(), {"A/A1/A1x"}));
    QCOMPARE(a2->childCount(), 0);
    QCOMPARE(a1->child(0)->childCount(), 0);
}

void tst_FolderTree::userExpansionThroughTheTree()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/A1/A1x"}));
    ShownPanel panel;
    QVERIFY(panel.isReady());
    QTreeWidget *tree = panel.tree();
    QTreeWidgetItem *a = childByText(desktopSection(panel), QStringLiteral("A"));
    panel.setCurrent(a);
    QTest::keyClick(tree, Qt::Key_Right);
    QVERIFY(a->isExpanded());
    QCOMPARE(childTexts(a->child(0)), QStringList({"A1x"}));
}

void tst_FolderTree::collapseAndExpandReplacesNotDuplicates()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/A1/A1x", "A/A2"}));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    QTreeWidgetItem *a = childByText(desktop, QStringLiteral("A"));

    a->setExpanded(true);
    collapseAndExpand(a);
    collapseAndExpand(a);
    QCOMPARE(childTexts(a), QStringList({"A1", "A2"}));
    QCOMPARE(childTexts(a->child(0)), QStringList({"A1x"}));

    QVERIFY(makeFolders(env.desktopPath(), {"A/A1/A1new"}));
    collapseAndExpand(a);
    QCOMPARE(childTexts(a->child(0)), QStringList({"A1new", "A1x"}));

    collapseAndExpand(desktop);
    collapseAndExpand(desktop);
    QCOMPARE(childTexts(desktop), QStringList({"A"}));
    QCOMPARE(childTexts(a), QStringList({"A1", "A2"}));
}

// More children than the listings started ahead of the walk, and than the workers hand over in
// one go: every child shows its own folder's listing, once, however the listings came in.
void tst_FolderTree::wideExpansionGivesEachChildItsOwnListing()
{
    constexpr int children = 1200;
    const auto number = [](int i) { return QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')); };
    const auto inEachChild = [&](const QString &name) {
        QStringList folders;
        for (int i = 0; i < children; ++i)
            folders.append("A/c" + number(i) + '/' + name + number(i));
        return folders;
    };
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), inEachChild("in")));
    FileSystemView panel;
    QTreeWidgetItem *a = childByText(desktopSection(panel), QStringLiteral("A"));
    QVERIFY(a);

    a->setExpanded(true);
    QCOMPARE(a->childCount(), children);
    for (int i = 0; i < children; ++i)
        QCOMPARE(childTexts(a->child(i)), QStringList({"in" + number(i)}));

    QVERIFY(makeFolders(env.desktopPath(), inEachChild("added")));
    collapseAndExpand(a);
    for (int i = 0; i < children; ++i)
        QCOMPARE(childTexts(a->child(i)), QStringList({"added" + number(i), "in" + number(i)}));
}

void tst_FolderTree::reexpansionShowsTheDisk_data()
{
    QTest::addColumn<QString>("change"); // made while the Desktop is collapsed; see changeDisk()
    QTest::addColumn<QStringList>("expected");

    // Projects and alpha are expanded; Other and beta are not.
    const QStringList unchanged{"Other", "  o1", "Projects v", "  alpha v", "    a1", "      a1x",
                                "  beta", "    b1"};
    QTest::newRow("unchanged") << QString() << unchanged;
    QTest::newRow("new folder on the Desktop") << "d:New"
        << QStringList{"New", "Other", "  o1", "Projects v", "  alpha v", "    a1", "      a1x",
                       "  beta", "    b1"};
    QTest::newRow("new folder in an open branch") << "d:Projects/alpha/a0"
        << QStringList{"Other", "  o1", "Projects v", "  alpha v", "    a0", "    a1", "      a1x",
                       "  beta", "    b1"};
    QTest::newRow("new folder in a closed folder of an open branch") << "d:Projects/beta/b0"
        << QStringList{"Other", "  o1", "Projects v", "  alpha v", "    a1", "      a1x",
                       "  beta", "    b0", "    b1"};
    QTest::newRow("new folder in a closed folder") << "d:Other/o0"
        << QStringList{"Other", "  o0", "  o1", "Projects v", "  alpha v", "    a1", "      a1x",
                       "  beta", "    b1"};
    // Nothing below a collapsed item is read more than one level ahead.
    QTest::newRow("new folder two levels below a closed folder") << "d:Other/o1/deep" << unchanged;
    QTest::newRow("folder deleted in an open branch") << "r:Projects/beta"
        << QStringList{"Other", "  o1", "Projects v", "  alpha v", "    a1", "      a1x"};
    QTest::newRow("open folder deleted") << "r:Projects/alpha"
        << QStringList{"Other", "  o1", "Projects v", "  beta", "    b1"};
    QTest::newRow("open folder replaced by a file") << "f:Projects/alpha"
        << QStringList{"Other", "  o1", "Projects v", "  beta", "    b1"};
    QTest::newRow("closed folder replaced by a file") << "f:Other"
        << QStringList{"Projects v", "  alpha v", "    a1", "      a1x", "  beta", "    b1"};
    QTest::newRow("folder deleted a level ahead") << "r:Other/o1"
        << QStringList{"Other", "Projects v", "  alpha v", "    a1", "      a1x", "  beta", "    b1"};
    QTest::newRow("deepest listed folder deleted") << "r:Projects/alpha/a1/a1x"
        << QStringList{"Other", "  o1", "Projects v", "  alpha v", "    a1", "  beta", "    b1"};
}

void tst_FolderTree::reexpansionShowsTheDisk()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"Other/o1", "Projects/alpha/a1/a1x", "Projects/beta/b1"}));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    itemByTexts(panel, {"Desktop", "Projects"})->setExpanded(true);
    itemByTexts(panel, {"Desktop", "Projects", "alpha"})->setExpanded(true);
    const QStringList before = branchLines(desktop);

    desktop->setExpanded(false);
    if (!change.isEmpty())
        QVERIFY(changeDisk(env.desktopPath(), change));
    // Collapsing reads nothing.
    QCOMPARE(branchLines(desktop), before);
    desktop->setExpanded(true);

    QCOMPARE(branchLines(desktop), expected);
    QCOMPARE(childTexts(desktop), listedFolderNames(env.desktopPath()));
    verifyShownChildrenMatchTheDisk(desktop);
}

void tst_FolderTree::reexpansionKeepsTheItemsThatStay()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/A1/A1x/A1xx", "A/A3", "B"}));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    QTreeWidgetItem *a = childByText(desktop, QStringLiteral("A"));
    a->setExpanded(true);
    QTreeWidgetItem *a1 = a->child(0);
    QTreeWidgetItem *a3 = a->child(1);
    a1->setExpanded(true);
    QTreeWidgetItem *a1x = a1->child(0);

    QVERIFY(makeFolders(env.desktopPath(), {"A/A0", "A/A2", "A/A4"}));
    collapseAndExpand(desktop);
    QCOMPARE(childTexts(a), QStringList({"A0", "A1", "A2", "A3", "A4"}));
    QCOMPARE(a->child(1), a1);
    QCOMPARE(a->child(3), a3);
    QCOMPARE(a1->child(0), a1x);
    QVERIFY(a1->isExpanded());
    QCOMPARE(childTexts(a1x), QStringList({"A1xx"}));
    for (const int fresh : {0, 2, 4})
        QVERIFY(!a->child(fresh)->isExpanded());
}

void tst_FolderTree::sectionItemsAreNoFolders_data()
{
    QTest::addColumn<int>("section");
    QTest::newRow("Favorites") << 0;
    QTest::newRow("This Computer") << 2;
}

void tst_FolderTree::sectionItemsAreNoFolders()
{
    QFETCH(int, section);
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"cwd/Favorites/decoy", "cwd/This Computer/decoy", "kept/k1", "gone/g1"}));
    // Their tool tips are labels, which QDir would take for folders of the current directory.
    ScopedCurrentDir cwd(QDir(env.root()).filePath(QStringLiteral("cwd")));
    QVERIFY(cwd.isValid());
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QString kept = QDir(env.root()).filePath(QStringLiteral("kept"));
    const QString gone = QDir(env.root()).filePath(QStringLiteral("gone"));
    addFavorite(host, kept);
    addFavorite(host, gone);
    QTreeWidgetItem *item = treeOf(panel)->topLevelItem(section);
    const QStringList paths = childPaths(item);
    QVERIFY(!paths.isEmpty());

    QVERIFY(QDir(gone).removeRecursively());
    QVERIFY(makeFolders(kept, {"k0"}));
    collapseAndExpand(item);
    // The children stay as they are, and below them the disk shows one level ahead.
    QCOMPARE(childPaths(item), paths);
    verifyShownChildrenMatchTheDisk(item);
}

void tst_FolderTree::asteriskExpandsOnlyWhatIsListed_data()
{
    QTest::addColumn<QStringList>("current"); // texts from the top level
    QTest::addColumn<int>("depthBefore");     // -1 where the machine's drives decide it
    QTest::addColumn<int>("presses");

    // A/loop leads back to the Desktop.
    QTest::newRow("Desktop, expanded") << QStringList{"Desktop"} << 2 << 3;
    QTest::newRow("folder, collapsed") << QStringList{"Desktop", "A"} << 1 << 3;
    // Once: each further press would read a level more of the whole disk.
    QTest::newRow("This Computer") << QStringList{"This Computer"} << -1 << 1;
}

void tst_FolderTree::asteriskExpandsOnlyWhatIsListed()
{
    QFETCH(QStringList, current);
    QFETCH(int, depthBefore);
    QFETCH(int, presses);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/B/C/D/E"}));
    QVERIFY(makeLink(QDir(env.desktopPath()).filePath(QStringLiteral("A/loop")), env.desktopPath()));
    ShownPanel panel;
    QVERIFY(panel.isReady());
    QTreeWidget *tree = panel.tree();
    QTreeWidgetItem *item = itemByTexts(panel, current);
    QVERIFY(item);
    panel.setCurrent(item);
    const int depth = listedDepth(item);
    if (depthBefore >= 0)
        QCOMPARE(depth, depthBefore);

    for (int press = 1; press <= presses; ++press) {
        QTest::keyClick(tree, Qt::Key_Asterisk);
        QCOMPARE(tree->currentItem(), item);
        QVERIFY(item->isExpanded());
        // Each press lists one level more, however deep the link loop would lead.
        if (depthBefore < 0) {
            QVERIFY(listedDepth(item) <= depth + press);
            continue;
        }
        QCOMPARE(listedDepth(item), depth + press);
        verifyShownChildrenMatchTheDisk(item);
    }
}

void tst_FolderTree::expansionRefreshIgnores_data()
{
    QTest::addColumn<QStringList>("item"); // texts from the top level; none: an item in no tree

    QTest::newRow("collapsed item") << QStringList{"Desktop", "A"};
    QTest::newRow("item without children") << QStringList{"Desktop", "B"};
    QTest::newRow("item in no tree") << QStringList();
}

// The refresh that expansion makes lists nothing, below the item or anywhere else, for an item
// that is not an expanded one of the panel's tree.
void tst_FolderTree::expansionRefreshIgnores()
{
    QFETCH(QStringList, item);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/A1/A1x", "B"}));
    FileSystemView panel;
    QTreeWidgetItem orphan;
    auto *orphanChild = new QTreeWidgetItem(&orphan);
    orphanChild->setText(0, QStringLiteral("A"));
    orphanChild->setToolTip(0, QDir(env.desktopPath()).filePath(QStringLiteral("A")));
    orphan.setExpanded(true); // no effect outside a tree
    QTreeWidgetItem *ignored = item.isEmpty() ? &orphan : itemByTexts(panel, item);
    QVERIFY(ignored);
    const QStringList desktopBefore = branchLines(desktopSection(panel));
    QCOMPARE(desktopBefore, QStringList({"A", "  A1", "B"}));
    const QStringList orphanBefore = branchLines(&orphan);

    QVERIFY(invokeExpanded(panel, ignored));
    QCOMPARE(branchLines(desktopSection(panel)), desktopBefore);
    QCOMPARE(branchLines(&orphan), orphanBefore);
}

void tst_FolderTree::asteriskHeldDownExpandsOnce_data()
{
    // The key events, in order: p (a press), r (a release) or a (a press marked as a repeat), each
    // at the time that follows it, by the events' own clock.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("levels"); // listed below A's first level afterwards

    QTest::newRow("repeats marked") << QStringList({"p100", "a600", "a630", "a660", "r670"}) << 1;
    // Qt delivers a repeat as a release and a press of their own to a client too slow to see the
    // server send them together; both carry the time of the repeat.
    QTest::newRow("repeats told by their time alone")
        << QStringList({"p100", "r600", "p600", "r630", "p630", "r660", "p660", "r670"}) << 1;
    QTest::newRow("presses at times of their own")
        << QStringList({"p100", "r150", "p600", "r650", "p900", "r950"}) << 3;
}

void tst_FolderTree::asteriskHeldDownExpandsOnce()
{
    QFETCH(QStringList, events);
    QFETCH(int, levels);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/B/C/D/E/F"}));
    ShownPanel panel;
    QVERIFY(panel.isReady());
    QTreeWidget *tree = panel.tree();
    QTreeWidgetItem *a = childByText(desktopSection(panel), QStringLiteral("A"));
    panel.setCurrent(a);
    QCOMPARE(listedDepth(a), 1);

    for (const QString &event : qAsConst(events)) {
        const QChar kind = event.at(0);
        QKeyEvent key(kind == QLatin1Char('r') ? QEvent::KeyRelease : QEvent::KeyPress, Qt::Key_Asterisk,
                      Qt::NoModifier, QStringLiteral("*"), kind == QLatin1Char('a'));
        key.setTimestamp(event.mid(1).toULong());
        QCoreApplication::sendEvent(tree, &key);
    }
    QVERIFY(a->isExpanded());
    QCOMPARE(listedDepth(a), 1 + levels);
}

void tst_FolderTree::pressRefreshesThePressedItem_data()
{
    QTest::addColumn<QStringList>("pressed"); // texts from the top level
    QTest::addColumn<QStringList>("changes"); // made after construction; see changeDisk()
    QTest::addColumn<QStringList>("expected"); // the pressed item's branch afterwards

    // The Desktop is expanded; A, B and Open are not, until Open is expanded before the changes.
    QTest::newRow("collapsed folder gains its first subfolder") << QStringList{"Desktop", "A"}
        << QStringList{"d:A/A1/deeper"} << QStringList{"A1"};
    QTest::newRow("collapsed folder loses a deleted subfolder") << QStringList{"Desktop", "B"}
        << QStringList{"r:B/B2"} << QStringList{"B1"};
    QTest::newRow("expanded folder, as on expansion") << QStringList{"Desktop", "Open"}
        << QStringList{"d:Open/O0", "d:Open/O1/new", "r:Open/O2"} << QStringList{"O0", "O1", "  new", "  x"};
    QTest::newRow("Desktop") << QStringList{"Desktop"} << QStringList{"d:New/inner", "r:B"}
        << QStringList{"A", "New", "  inner", "Open v", "  O1", "    x", "  O2"};
}

void tst_FolderTree::pressRefreshesThePressedItem()
{
    QFETCH(QStringList, pressed);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A", "B/B1", "B/B2", "Open/O1/x", "Open/O2"}));
    TestFileView host;
    ShownPanel panel(host, QSize(400, 1000));
    QVERIFY(panel.isReady());
    itemByTexts(panel, {"Desktop", "Open"})->setExpanded(true);
    QTreeWidgetItem *item = itemByTexts(panel, pressed);
    QVERIFY(item);
    const bool wasExpanded = item->isExpanded();
    for (const QString &change : qAsConst(changes))
        QVERIFY(changeDisk(env.desktopPath(), change));

    // The host learns of the press before anything is read.
    const QStringList before = branchLines(item);
    QStringList atEmission;
    connect(&panel, &FileSystemView::sglOpenFileDirectory, this, [&] { atEmission = branchLines(item); });
    QVERIFY(pressItem(item));
    QCOMPARE(host.opened, QStringList({item->toolTip(0)}));
    QCOMPARE(atEmission, before);
    QCOMPARE(branchLines(item), expected);
    QCOMPARE(item->isExpanded(), wasExpanded);
    if (item->isExpanded())
        verifyShownChildrenMatchTheDisk(item);
}

void tst_FolderTree::caseTiesKeepTheOpenItem_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("change"); // between re-expansions of the Desktop

    for (const QString &open : {QStringLiteral("Zeta"), QStringLiteral("zeta")}) {
        const QByteArray row = open.toLatin1();
        QTest::newRow(row + ", siblings made") << open << QStringLiteral("make");
        QTest::newRow(row + ", siblings removed") << open << QStringLiteral("remove");
        QTest::newRow(row + ", the other one removed and made again") << open << QStringLiteral("remake");
    }
}

void tst_FolderTree::caseTiesKeepTheOpenItem()
{
#ifdef Q_OS_WIN
    QSKIP("Windows folder names are equal whatever their case.");
#endif
    QFETCH(QString, open);
    QFETCH(QString, change);
    const QString other = open == QLatin1String("Zeta") ? QStringLiteral("zeta") : QStringLiteral("Zeta");
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"Zeta/in/deep", "zeta/in/deep"}));
    // QDir's sort leaves equal names where its partitioning puts them once there are many.
    QStringList siblings;
    for (int i = 0; i < 40; ++i)
        siblings.append(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')));
    if (change == QLatin1String("remove") || change == QLatin1String("remake"))
        QVERIFY(makeFolders(env.desktopPath(), siblings));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    QTreeWidgetItem *item = childByText(desktop, open);
    QVERIFY(item);
    item->setExpanded(true);
    QTreeWidgetItem *in = item->child(0);
    in->setExpanded(true);
    const QStringList branch = branchLines(item);

    QSet<bool> orders; // whether Zeta came first, at each step
    for (int step = 0; step < 10; ++step) {
        const QStringList some = siblings.mid(step * 4, 4);
        if (change == QLatin1String("make")) {
            QVERIFY(makeFolders(env.desktopPath(), some));
        } else if (change == QLatin1String("remove")) {
            for (const QString &sibling : some)
                QVERIFY(QDir(QDir(env.desktopPath()).filePath(sibling)).removeRecursively());
        } else {
            QVERIFY(QDir(QDir(env.desktopPath()).filePath(other)).removeRecursively());
            collapseAndExpand(desktop);
            QVERIFY(makeFolders(env.desktopPath(), {other + QStringLiteral("/in")}));
        }
        collapseAndExpand(desktop);
        const QStringList names = childTexts(desktop);
        QCOMPARE(names, listedFolderNames(env.desktopPath()));
        orders.insert(names.indexOf(QStringLiteral("Zeta")) < names.indexOf(QStringLiteral("zeta")));
        QCOMPARE(childByText(desktop, open), item);
        QVERIFY(item->isExpanded());
        QCOMPARE(item->child(0), in);
        QCOMPARE(branchLines(item), branch);
    }
    qInfo("Zeta and zeta stood in %d order(s) over the steps", int(orders.size()));
}

// ---------------------------------------------------------------- Desktop section

void tst_FolderTree::desktopSectionIsSecondAndExpanded()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"one"}));
    FileSystemView panel;
    QTreeWidget *tree = treeOf(panel);
    QCOMPARE(tree->topLevelItemCount(), 3);
    QTreeWidgetItem *desktop = tree->topLevelItem(1);
    QCOMPARE(desktop->text(0), QStringLiteral("Desktop"));
    QCOMPARE(desktop->toolTip(0), env.desktopPath());
    QCOMPARE(desktop->toolTip(0),
             QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0));
    QCOMPARE(desktop->type(), int(QTreeWidgetItem::Type));
    QVERIFY(desktop->isExpanded());
    QCOMPARE(tree->topLevelItem(0)->toolTip(0), QStringLiteral("Favorites"));
    QCOMPARE(tree->topLevelItem(2)->toolTip(0), QStringLiteral("This Computer"));
}

void tst_FolderTree::emptyDesktopHasNoChildren()
{
    TestEnvironment env;
    QVERIFY(makeFile(QDir(env.desktopPath()).filePath(QStringLiteral("only-a-file.txt"))));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    QCOMPARE(desktop->childCount(), 0);
    QCOMPARE(desktop->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void tst_FolderTree::emptyDesktopGainsItsArrowOnPress()
{
    TestEnvironment env;
    ShownPanel panel;
    QVERIFY(panel.isReady());
    QTreeWidgetItem *desktop = desktopSection(panel);
    QCOMPARE(desktop->childCount(), 0);

    QVERIFY(makeFolders(env.desktopPath(), {"Made/inner"}));
    QVERIFY(pressItem(desktop));
    QCOMPARE(childTexts(desktop), QStringList({"Made"}));
    collapseAndExpand(desktop);
    QCOMPARE(childTexts(desktop), QStringList({"Made"}));
    QCOMPARE(childTexts(desktop->child(0)), QStringList({"inner"}));
}

void tst_FolderTree::missingDesktopFolderHasNoChildren()
{
    TestEnvironment env;
    QVERIFY(QDir(env.desktopPath()).removeRecursively());
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    QCOMPARE(desktop->toolTip(0), env.desktopPath());
    QCOMPARE(desktop->childCount(), 0);
}

void tst_FolderTree::desktopFromUserDirs()
{
#ifdef Q_OS_WIN
    QSKIP("user-dirs.dirs is read on Unix only; every test here moves the Windows Desktop.");
#endif
    TestEnvironment env;
    QVERIFY(makeFolders(env.home(), {"Schreibtisch/inside/below", "Desktop/wrong"}));
    QVERIFY(writeUserDirs(env.configHome(), "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    const QString desktopPath = QDir(env.home()).filePath(QStringLiteral("Schreibtisch"));
    QCOMPARE(desktop->toolTip(0), desktopPath);
    QCOMPARE(childPaths(desktop), pathsUnder(desktopPath, {"inside"}));
    QCOMPARE(childTexts(desktop->child(0)), QStringList({"below"}));
}

void tst_FolderTree::emptyDesktopLocationStandsSecondWithoutChildren()
{
#ifdef Q_OS_WIN
    QSKIP("An empty desktop location comes from an empty XDG_DESKTOP_DIR, which Windows does not read.");
#endif
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"cwd/first/below", "cwd/second"}));
    QVERIFY(makeFolders(env.desktopPath(), {"notTheDesktop"}));
    QVERIFY(writeUserDirs(env.configHome(), "XDG_DESKTOP_DIR=\n"));
    ScopedCurrentDir cwd(QDir(env.root()).filePath(QStringLiteral("cwd")));
    QVERIFY(cwd.isValid());

    // What Qt gives, and why the literal steps would go wrong: an empty path lists the
    // current directory.
    QCOMPARE(QStandardPaths::standardLocations(QStandardPaths::DesktopLocation), QStringList({QString()}));
    QCOMPARE(QDir(QString()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"first", "second"}));

    FileSystemView panel;
    QTreeWidget *tree = treeOf(panel);
    QCOMPARE(tree->topLevelItemCount(), 3);
    QTreeWidgetItem *desktop = tree->topLevelItem(1);
    QCOMPARE(desktop->text(0), QStringLiteral("Desktop"));
    QCOMPARE(desktop->toolTip(0), QString());
    QCOMPARE(desktop->childCount(), 0);
    QCOMPARE(tree->topLevelItem(0)->toolTip(0), QStringLiteral("Favorites"));
    QCOMPARE(tree->topLevelItem(2)->toolTip(0), QStringLiteral("This Computer"));

    // A later expansion lists nothing either.
    collapseAndExpand(desktop);
    QCOMPARE(desktop->childCount(), 0);

    // Pressing it emits its (empty) path of record.
    TestFileView fileView;
    panel.BindingConnectionsWithWidget(&fileView);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(pressItem(desktop));
    QCOMPARE(fileView.opened, QStringList({QString()}));
}

QTEST_MAIN(tst_FolderTree)
#include "tst_foldertree.moc"
