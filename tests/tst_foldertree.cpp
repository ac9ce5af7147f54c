// The folder tree: the listing rule, folder items, the laziness of the listing,
// and the Desktop section with its correction for an empty desktop location.

#include "FileSystemView.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        return QFile::link(target, QDir(base).filePath(name));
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
    void newFolderShowsOnlyAfterGrandparentRefresh();
    void expandedChildKeepsItsStateWithFreshChildren();
    void removedFolderLosesItsChildrenOnRefresh();
    void expansionRefreshIgnores_data();
    void expansionRefreshIgnores();

    // Desktop section
    void desktopSectionIsSecondAndExpanded();
    void emptyDesktopHasNoChildren();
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
    FileSystemView panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTreeWidget *tree = treeOf(panel);
    QTreeWidgetItem *a = childByText(desktopSection(panel), QStringLiteral("A"));
    tree->setFocus();
    tree->setCurrentItem(a);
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

void tst_FolderTree::newFolderShowsOnlyAfterGrandparentRefresh()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/A1"}));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    QTreeWidgetItem *a = childByText(desktop, QStringLiteral("A"));

    QVERIFY(makeFolders(env.desktopPath(), {"A/A0", "Later"}));
    QCOMPARE(childTexts(a), QStringList({"A1"}));
    a->setExpanded(true); // lists below A's children, not A's children again
    QCOMPARE(childTexts(a), QStringList({"A1"}));

    collapseAndExpand(desktop);
    QCOMPARE(childTexts(a), QStringList({"A0", "A1"}));
    // The Desktop's own children are listed only at construction.
    QCOMPARE(childTexts(desktop), QStringList({"A"}));
}

void tst_FolderTree::expandedChildKeepsItsStateWithFreshChildren()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/A1/A1x/A1xx"}));
    FileSystemView panel;
    QTreeWidgetItem *a = childByText(desktopSection(panel), QStringLiteral("A"));
    a->setExpanded(true);
    QTreeWidgetItem *a1 = a->child(0);
    a1->setExpanded(true);
    QCOMPARE(childTexts(a1->child(0)), QStringList({"A1xx"}));

    collapseAndExpand(a);
    QCOMPARE(a->child(0), a1);
    QVERIFY(a1->isExpanded());
    // A1's children were replaced: the fresh A1x has nothing listed below it yet.
    QCOMPARE(childTexts(a1), QStringList({"A1x"}));
    QCOMPARE(a1->child(0)->childCount(), 0);
    QVERIFY(!a1->child(0)->isExpanded());

    collapseAndExpand(a1);
    QCOMPARE(childTexts(a1->child(0)), QStringList({"A1xx"}));
}

void tst_FolderTree::removedFolderLosesItsChildrenOnRefresh()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"C/C1", "A/A1/A1x", "A/A2/A2x"}));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    QTreeWidgetItem *a = childByText(desktop, QStringLiteral("A"));
    QTreeWidgetItem *c = childByText(desktop, QStringLiteral("C"));
    a->setExpanded(true);
    QCOMPARE(childTexts(c), QStringList({"C1"}));
    QCOMPARE(childTexts(a->child(0)), QStringList({"A1x"}));

    QVERIFY(QDir(QDir(env.desktopPath()).filePath(QStringLiteral("C"))).removeRecursively());
    QVERIFY(QDir(QDir(env.desktopPath()).filePath(QStringLiteral("A/A1"))).removeRecursively());
    // Nothing watches the disk: the items stay as listed until a refresh.
    QCOMPARE(childTexts(c), QStringList({"C1"}));

    // Refreshing A replaces the level below its children: the A1 item stays, now empty.
    collapseAndExpand(a);
    QCOMPARE(childTexts(a), QStringList({"A1", "A2"}));
    QCOMPARE(a->child(0)->childCount(), 0);
    QCOMPARE(childTexts(a->child(1)), QStringList({"A2x"}));

    // Refreshing the Desktop lists its children's children anew: C is empty, A1 is gone.
    collapseAndExpand(desktop);
    QCOMPARE(childTexts(desktop), QStringList({"A", "C"}));
    QCOMPARE(c->childCount(), 0);
    QCOMPARE(childTexts(a), QStringList({"A2"}));
}

void tst_FolderTree::expansionRefreshIgnores_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("collapsed item") << QStringLiteral("collapsed");
    QTest::newRow("item without children") << QStringLiteral("childless");
    QTest::newRow("item in no tree") << QStringLiteral("orphan");
}

void tst_FolderTree::expansionRefreshIgnores()
{
    QFETCH(QString, which);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/A1/A1x", "B"}));
    FileSystemView panel;
    QTreeWidgetItem *desktop = desktopSection(panel);
    QTreeWidgetItem *a = childByText(desktop, QStringLiteral("A"));
    QTreeWidgetItem *b = childByText(desktop, QStringLiteral("B"));

    if (which == QLatin1String("collapsed")) {
        QVERIFY(invokeExpanded(panel, a));
        QCOMPARE(childTexts(a), QStringList({"A1"}));
        QCOMPARE(a->child(0)->childCount(), 0);
    } else if (which == QLatin1String("childless")) {
        QVERIFY(invokeExpanded(panel, b));
        QCOMPARE(b->childCount(), 0);
        QCOMPARE(childTexts(desktop), QStringList({"A", "B"}));
    } else {
        QTreeWidgetItem orphan;
        auto *child = new QTreeWidgetItem(&orphan);
        child->setToolTip(0, QDir(env.desktopPath()).filePath(QStringLiteral("A")));
        orphan.setExpanded(true); // no effect outside a tree
        QVERIFY(invokeExpanded(panel, &orphan));
        QCOMPARE(child->childCount(), 0);
    }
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
