// SPDX-License-Identifier: BSD-3-Clause
// The folder tree on a file system that does not behave: folders that cannot be read, that
// vanish or change between their listing and their expansion, link loops, names that are not
// UTF-8, paths at the system's length limit, and a folder with 100,000 entries.

#include "FileNameCodec.h"
#include "FileSystemView.h"
#include "ResidentSize.h"
#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include <climits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString under(const QString &base, const QString &relative)
{
    return QDir(base).filePath(relative);
}

// "name=target" entries: symbolic links below base; "{desktop}" in a target stands for base.
bool makeLinks(const QString &base, const QStringList &links)
{
    for (const QString &link : links) {
        const QString target = link.section(QLatin1Char('='), 1).replace(QLatin1String("{desktop}"), base);
        if (!QFile::link(target, under(base, link.section(QLatin1Char('='), 0, 0))))
            return false;
    }
    return true;
}

// Changes the folder base/A1, or base/A with "parent" in the change's name, after its listing.
bool applyChange(const QString &base, const QString &change)
{
    const QString a1 = under(base, QStringLiteral("A/A1"));
    if (change == QLatin1String("parent deleted"))
        return QDir(under(base, QStringLiteral("A"))).removeRecursively();
    if (change == QLatin1String("parent replaced by a file"))
        return QDir(under(base, QStringLiteral("A"))).removeRecursively() && makeFile(under(base, QStringLiteral("A")));
    if (!QDir(a1).removeRecursively())
        return false;
    if (change == QLatin1String("replaced by a file"))
        return makeFile(a1, "contents");
    if (change == QLatin1String("replaced by a link to a file"))
        return makeFile(under(base, QStringLiteral("file.txt"))) && QFile::link(under(base, QStringLiteral("file.txt")), a1);
    if (change == QLatin1String("replaced by a dangling link"))
        return QFile::link(under(base, QStringLiteral("missing")), a1);
    if (change == QLatin1String("replaced by a link to itself"))
        return QFile::link(a1, a1);
    if (change == QLatin1String("replaced by a link to another folder"))
        return QFile::link(under(base, QStringLiteral("other")), a1);
    return change == QLatin1String("deleted");
}

// Makes the folders names[0]/names[1]/... below base, each relative to the one before, so
// that no call is given more than one name and the chain may outgrow PATH_MAX.
bool makeChain(const QString &base, const QByteArrayList &names)
{
    int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray &name : names) {
        if (fd < 0)
            return false;
        const int next = ::mkdirat(fd, name.constData(), 0700) == 0
            ? ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Removes what makeChain made, deepest first, through the folders' descriptors.
void removeChain(const QString &base, const QByteArrayList &names)
{
    QVector<int> folders({::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)});
    for (int i = 0; i + 1 < names.size() && folders.last() >= 0; ++i)
        folders.append(::openat(folders.last(), names.at(i).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = folders.size() - 1; i >= 0; --i) {
        if (folders.at(i) < 0)
            continue;
        ::unlinkat(folders.at(i), names.at(i).constData(), AT_REMOVEDIR);
        ::close(folders.at(i));
    }
}

// Names of 150 to 201 bytes below "deep" that make a folder path of exactly length bytes
// from base.
QByteArrayList namesToLength(const QString &base, int length)
{
    QByteArrayList names({"deep"});
    const int remaining = length - int(QFile::encodeName(base).size()) - 1 - names.first().size();
    const int count = (remaining + 200) / 201;
    for (int i = 0; i < count; ++i)
        names.append(QByteArray(remaining / count - 1 + (i < remaining % count ? 1 : 0), char('a' + i)));
    return names;
}

// Entries e000000, e000001, ... below folder: folders or empty files.
bool makeManyEntries(const QString &folder, int count, bool folders)
{
    const QByteArray base = QFile::encodeName(folder) + "/e";
    for (int i = 0; i < count; ++i) {
        const QByteArray path = base + QByteArray::number(i).rightJustified(6, '0');
        const int made = folders ? ::mkdir(path.constData(), 0700)
                                 : ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (made < 0 || (!folders && ::close(made) != 0))
            return false;
    }
    return true;
}

} // namespace

class tst_FileSystemFaults : public QObject
{
    Q_OBJECT

private slots:
    void unreadableFolderListsAsEmpty_data();
    void unreadableFolderListsAsEmpty();
    void changedBetweenListingAndExpansion_data();
    void changedBetweenListingAndExpansion();
    void linkLoopsExpandManyLevels_data();
    void linkLoopsExpandManyLevels();
    void linkCyclesAreNotFolders();
    void nameNotValidUtf8_data();
    void nameNotValidUtf8();
    void pathsAtTheLengthLimit();
    void hundredThousandEntries_data();
    void hundredThousandEntries();
};

void tst_FileSystemFaults::unreadableFolderListsAsEmpty_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("listed"); // inside the folder

    QTest::newRow("no permission") << 0 << QStringList();
    QTest::newRow("write and search, no read") << 0300 << QStringList();
    // Its names can be read, but nothing below them can be reached.
    QTest::newRow("read, no search") << 0400 << QStringList({"inner"});
}

void tst_FileSystemFaults::unreadableFolderListsAsEmpty()
{
    FSV_RUN_WITH_FILE_PERMISSIONS();
    QFETCH(int, mode);
    QFETCH(QStringList, listed);

    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"closed/inner/deeper", "open/sub"}));
    const QString closed = under(env.desktopPath(), QStringLiteral("closed"));
    const QByteArray closedName = QFile::encodeName(closed);
    QCOMPARE(::chmod(closedName.constData(), mode_t(mode)), 0);
    const auto restore = qScopeGuard([&] { ::chmod(closedName.constData(), 0700); });

    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    QTreeWidgetItem *desktop = desktopSection(panel);
    QCOMPARE(childTexts(desktop), QStringList({"closed", "open"}));
    QTreeWidgetItem *closedItem = desktop->child(0);
    QCOMPARE(childTexts(closedItem), listed);
    QCOMPARE(childTexts(closedItem), listedFolderNames(closed));

    closedItem->setExpanded(true);
    for (int i = 0; i < closedItem->childCount(); ++i)
        QCOMPARE(closedItem->child(i)->childCount(), 0);
    QCOMPARE(childTexts(desktop->child(1)), QStringList({"sub"}));

    addFavorite(host, closed);
    QCOMPARE(childPaths(favoritesSection(panel)), QStringList({closed}));
    QCOMPARE(childTexts(favoritesSection(panel)->child(0)), listed);
}

void tst_FileSystemFaults::changedBetweenListingAndExpansion_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("a1Children"); // below A1, where it is still listed
    QTest::addColumn<QStringList>("a2Children"); // below A2, where it is still listed
    QTest::addColumn<QStringList>("aChildren");  // listed by expanding A afterwards

    const QStringList a2({"A2x"});
    const QStringList none;
    QTest::newRow("deleted") << "deleted" << none << a2 << QStringList({"A2"});
    QTest::newRow("replaced by a file") << "replaced by a file" << none << a2 << QStringList({"A2"});
    QTest::newRow("replaced by a link to a file") << "replaced by a link to a file" << none << a2 << QStringList({"A2"});
    QTest::newRow("replaced by a dangling link") << "replaced by a dangling link" << none << a2 << QStringList({"A2"});
    QTest::newRow("replaced by a link to itself") << "replaced by a link to itself" << none << a2 << QStringList({"A2"});
    QTest::newRow("replaced by a link to another folder") << "replaced by a link to another folder"
        << QStringList({"o1"}) << a2 << QStringList({"A1", "A2"});
    QTest::newRow("parent deleted") << "parent deleted" << none << none << none;
    QTest::newRow("parent replaced by a file") << "parent replaced by a file" << none << none << none;
}

void tst_FileSystemFaults::changedBetweenListingAndExpansion()
{
    QFETCH(QString, change);
    QFETCH(QStringList, a1Children);
    QFETCH(QStringList, a2Children);
    QFETCH(QStringList, aChildren);

    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/A1/A1x", "A/A2/A2x", "other/o1"}));
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    QTreeWidgetItem *desktop = desktopSection(panel);
    QTreeWidgetItem *a = childByText(desktop, QStringLiteral("A"));
    QVERIFY(a);
    QCOMPARE(childTexts(a), QStringList({"A1", "A2"}));

    QVERIFY(applyChange(env.desktopPath(), change));
    a->setExpanded(true);
    QCOMPARE(childTexts(a), aChildren);
    if (QTreeWidgetItem *a1 = childByText(a, QStringLiteral("A1")))
        QCOMPARE(childTexts(a1), a1Children);
    if (QTreeWidgetItem *a2 = childByText(a, QStringLiteral("A2")))
        QCOMPARE(childTexts(a2), a2Children);

    // Re-expanding the Desktop removes A where it is gone, with its item.
    desktop->setExpanded(false);
    desktop->setExpanded(true);
    a = childByText(desktop, QStringLiteral("A"));
    QCOMPARE(bool(a), !change.startsWith(QLatin1String("parent")));
    QCOMPARE(a ? childTexts(a) : QStringList(), aChildren);

    const QString a1 = under(env.desktopPath(), QStringLiteral("A/A1"));
    addFavorite(host, a1);
    QCOMPARE(childPaths(favoritesSection(panel)), QStringList({a1}));
    QCOMPARE(childTexts(favoritesSection(panel)->child(0)), a1Children);
}

void tst_FileSystemFaults::linkLoopsExpandManyLevels_data()
{
    QTest::addColumn<QStringList>("links"); // name=target below the Desktop
    QTest::addColumn<QStringList>("cycle"); // the names followed from A, over and over

    QTest::newRow("link to its own folder") << QStringList({"A/loop=."}) << QStringList({"loop"});
    QTest::newRow("absolute link to its own folder")
        << QStringList({"A/loop={desktop}/A"}) << QStringList({"loop"});
    QTest::newRow("link to its folder's parent") << QStringList({"A/B/up=.."}) << QStringList({"B", "up"});
    QTest::newRow("links into each other's folder")
        << QStringList({"A/toB=../B", "B/toA=../A"}) << QStringList({"toB", "toA"});
}

void tst_FileSystemFaults::linkLoopsExpandManyLevels()
{
    QFETCH(QStringList, links);
    QFETCH(QStringList, cycle);
    // Linux follows at most 40 links in one path, which ends the loops at 40 to 80 levels.
    const int minLevels = 35;
    const int maxLevels = 200;

    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"A/B", "B"}));
    QVERIFY(makeLinks(env.desktopPath(), links));
    FileSystemView panel;
    QTreeWidgetItem *item = childByText(desktopSection(panel), QStringLiteral("A"));
    QVERIFY(item);
    QString path = under(env.desktopPath(), QStringLiteral("A"));

    int levels = 0;
    for (; levels < maxLevels; ++levels) {
        item->setExpanded(true);
        QTreeWidgetItem *next = childByText(item, cycle.at(levels % cycle.size()));
        if (!next)
            break;
        path += QLatin1Char('/') + next->text(0);
        QCOMPARE(next->toolTip(0), path);
        item = next;
    }
    QVERIFY2(levels >= minLevels, qPrintable(QStringLiteral("only %1 levels").arg(levels)));
    qInfo("expanded %d levels through the loop; the deepest path has %d characters", levels, int(path.size()));
}

void tst_FileSystemFaults::linkCyclesAreNotFolders()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"real/inside"}));
    QVERIFY(makeLinks(env.desktopPath(), {"ping=pong", "pong=ping", "self=self", "real/back=../ping"}));
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    QTreeWidgetItem *desktop = desktopSection(panel);
    QCOMPARE(childTexts(desktop), QStringList({"real"}));
    QCOMPARE(childTexts(desktop->child(0)), QStringList({"inside"}));

    const QString ping = under(env.desktopPath(), QStringLiteral("ping"));
    addFavorite(host, ping);
    QCOMPARE(childPaths(favoritesSection(panel)), QStringList({ping}));
    QCOMPARE(favoritesSection(panel)->child(0)->childCount(), 0);
}

void tst_FileSystemFaults::nameNotValidUtf8_data()
{
    QTest::addColumn<QByteArray>("codec"); // of the locale, which decodes file names
    QTest::addColumn<QByteArrayList>("names");

    const QByteArray bad("bad\xff\xfe");
    // What the bad name decodes to in UTF-8: U+FFFD for each byte.
    const QByteArray replaced("bad\xef\xbf\xbd\xef\xbf\xbd");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArrayList({bad});
    QTest::newRow("UTF-8, beside its decoded form") << QByteArray("UTF-8") << QByteArrayList({bad, replaced});
    QTest::newRow("Latin-1") << QByteArray("ISO-8859-1") << QByteArrayList({bad, replaced});
}

void tst_FileSystemFaults::nameNotValidUtf8()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArrayList, names);

    const ScopedFileNameCodec nameCodec(codec);
    if (!nameCodec.isAvailable())
        QSKIP(ScopedFileNameCodec::unavailableReason);

    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {"plain/sub"}));
    for (const QByteArray &name : names)
        QVERIFY(makeChain(env.desktopPath(), {name, "inner"}));
    // Qt's own removal of the environment cannot name them.
    const auto remove = qScopeGuard([&] {
        for (const QByteArray &name : names)
            removeChain(env.desktopPath(), {name, "inner"});
    });

    FileSystemView panel;
    const QTreeWidgetItem *desktop = desktopSection(panel);
    qInfo() << "listed:" << childTexts(desktop) << "QDir lists:" << listedFolderNames(env.desktopPath());
    // Every folder shown must be one that its path of record names.
    QStringList unreachable;
    for (int i = 0; i < desktop->childCount(); ++i) {
        const QString path = desktop->child(i)->toolTip(0);
        if (!QFileInfo(path).isDir() || childTexts(desktop->child(i)) != listedFolderNames(path))
            unreachable.append(path);
    }
    QCOMPARE(childTexts(desktop), listedFolderNames(env.desktopPath()));
    QCOMPARE(unreachable, QStringList());
    QCOMPARE(childTexts(childByText(desktop, QStringLiteral("plain"))), QStringList({"sub"}));
}

void tst_FileSystemFaults::pathsAtTheLengthLimit()
{
    TestEnvironment env;
    // The path of deep/.../end is PATH_MAX - 4 bytes long, end/in PATH_MAX - 1 (the longest
    // path the system takes) and end/in/x one beyond, with a folder y inside that no path reaches.
    QByteArrayList chain = namesToLength(env.desktopPath(), PATH_MAX - 4);
    const int endIndex = chain.size() - 1;
    chain << "in" << "x" << "y";
    QVERIFY(makeChain(env.desktopPath(), chain));
    const auto remove = qScopeGuard([&] { removeChain(env.desktopPath(), chain); });
    QString end = env.desktopPath();
    for (int i = 0; i <= endIndex; ++i)
        end += QLatin1Char('/') + QString::fromLatin1(chain.at(i));
    QCOMPARE(QFile::encodeName(end).size(), PATH_MAX - 4);

    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        QTreeWidgetItem *item = childByText(desktopSection(panel), QStringLiteral("deep"));
        QVERIFY(item);
        for (int i = 1; i + 1 < chain.size(); ++i) {
            item->setExpanded(true);
            item = childByText(item, QString::fromLatin1(chain.at(i)));
            QVERIFY2(item, chain.at(i).left(10).constData());
        }
        // x is listed from its folder, but its own path is too long to be read.
        QCOMPARE(item->toolTip(0), end + QStringLiteral("/in/x"));
        QCOMPARE(QFile::encodeName(item->toolTip(0)).size(), PATH_MAX + 1);
        QCOMPARE(item->childCount(), 0);

        addFavorite(host, end);
        QTreeWidgetItem *favorite = favoritesSection(panel)->child(0);
        QCOMPARE(favorite->text(0), QString::fromLatin1(chain.at(endIndex)));
        QCOMPARE(childTexts(favorite), QStringList({"in"}));
        QCOMPARE(childTexts(favorite), listedFolderNames(end));
        favorite->setExpanded(true);
        QCOMPARE(childTexts(favorite->child(0)), QStringList({"x"}));
        QCOMPARE(childTexts(favorite->child(0)), listedFolderNames(end + QStringLiteral("/in")));
    }
    const FileSystemView reloaded;
    QCOMPARE(childPaths(favoritesSection(reloaded)), QStringList({end}));
    QCOMPARE(childTexts(favoritesSection(reloaded)->child(0)), QStringList({"in"}));
}

void tst_FileSystemFaults::hundredThousandEntries_data()
{
    QTest::addColumn<bool>("folders");

    QTest::newRow("folders") << true;
    QTest::newRow("files") << false;
}

void tst_FileSystemFaults::hundredThousandEntries()
{
    QFETCH(bool, folders);
    const int count = 100000;

    TestEnvironment env;
    const QString big = under(env.desktopPath(), QStringLiteral("big"));
    QVERIFY(makeFolders(big, {"."}));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(makeManyEntries(big, count, folders));
    const qint64 madeMs = clock.restart();
    const qint64 residentBefore = residentBytes();

    auto panel = std::make_unique<FileSystemView>();
    const qint64 builtMs = clock.restart();
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QTreeWidgetItem *bigItem = desktopSection(*panel)->child(0);
    QCOMPARE(bigItem->childCount(), folders ? count : 0);
    clock.restart();
    bigItem->setExpanded(true);
    // Lets the tree lay out and paint the expanded rows.
    QCoreApplication::processEvents();
    const qint64 expandedMs = clock.restart();
    const qint64 residentAfter = residentBytes();
    if (folders) {
        QCOMPARE(bigItem->child(0)->text(0), QStringLiteral("e000000"));
        QCOMPARE(bigItem->child(count - 1)->toolTip(0), under(big, QStringLiteral("e099999")));
    }
    panel.reset();
    const qint64 destroyedMs = clock.elapsed();

    qInfo("%d %s made in %lld ms; panel built in %lld ms, expanded in %lld ms, destroyed in %lld ms; "
          "resident %.1f MiB before, %.1f MiB with the panel",
          count, folders ? "folders" : "files", madeMs, builtMs, expandedMs, destroyedMs,
          inMiB(residentBefore), inMiB(residentAfter));
}

QTEST_MAIN(tst_FileSystemFaults)
#include "tst_filesystem_faults.moc"
