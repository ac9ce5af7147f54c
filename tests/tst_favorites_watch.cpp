// SPDX-License-Identifier: BSD-3-Clause
// A running panel follows the favorites file as others change it, without an addition of its
// own: the file replaced as a checked write does, written in place, removed and written again,
// its folder removed and made again, made for the first time; what that costs in reads; and
// panels of one process and of other processes in step.

#include "FavoritesAdder.h"
#include "FavoritesMenu.h"
#include "FileSystemView.h"
#include "ShortIntervals.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// Long enough for a loaded machine; the panel takes a change in well within a second.
constexpr int changeSeenMs = 10000;

// The panel's watch of its favorites file, whose changed() is followed by one reading of it.
QObject *watchOf(const FileSystemView &panel)
{
    const QList<QObject *> children = panel.findChildren<QObject *>();
    for (QObject *child : children) {
        if (qstrcmp(child->metaObject()->className(), "FavoritesWatch") == 0)
            return child;
    }
    return nullptr;
}

// As a checked write makes it: a new file that takes the old one's place.
bool replaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool overwriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList numbered(const QString &prefix, int from, int to)
{
    QStringList paths;
    for (int n = from; n <= to; ++n)
        paths.append(prefix + QString::number(n));
    return paths;
}

} // namespace

class tst_FavoritesWatch : public QObject
{
    Q_OBJECT

private slots:
    void followsFileChangedElsewhere_data();
    void followsFileChangedElsewhere();
    void burstOfWritesIsReadOnce();
    void panelsOfOneProcessInStep();
    void panelFollowsAnotherProcess();
    void removalsAndMovesReachOtherPanels_data();
    void removalsAndMovesReachOtherPanels();
    void removalSticksWhileAnotherProcessAdds();
};

void tst_FavoritesWatch::followsFileChangedElsewhere_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("replaced") << "replaced";
    QTest::newRow("written in place") << "in place";
    QTest::newRow("removed, then written") << "removed";
    QTest::newRow("folder removed, then made again") << "folder removed";
    QTest::newRow("made with its folder, none at start") << "none at start";
}

// Each change is made twice: the second shows that the watch was set up again after the first.
void tst_FavoritesWatch::followsFileChangedElsewhere()
{
    const ShortIntervals brief;
    QFETCH(QString, how);
    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QString folder = QFileInfo(file).absolutePath();
    const QStringList paths = numbered(env.root() + QStringLiteral("/f"), 1, 3);
    QVERIFY(makeFolders(env.root(), {"f1", "f2", "f3"}));
    if (how != QLatin1String("none at start"))
        QVERIFY(makeFile(file, favoritesFileText(paths.mid(0, 1))));
    else
        QVERIFY(QDir(folder).removeRecursively());
    FileSystemView panel;
    QTreeWidgetItem *section = favoritesSection(panel);
    QObject *watch = watchOf(panel);
    QVERIFY(watch);
    QSignalSpy changes(watch, SIGNAL(changed()));

    for (int count = 2; count <= 3; ++count) {
        const QByteArray text = favoritesFileText(paths.mid(0, count));
        if (how == QLatin1String("replaced") || how == QLatin1String("none at start")) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(replaceFile(file, text));
        } else if (how == QLatin1String("in place")) {
            QVERIFY(overwriteFile(file, text));
        } else {
            const bool wholeFolder = how == QLatin1String("folder removed");
            QVERIFY(wholeFolder ? QDir(folder).removeRecursively() : QFile::remove(file));
            // Seen gone first: the watch then stands on what is left.
            QVERIFY(changes.wait(changeSeenMs));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(replaceFile(file, text));
        }
        QTRY_COMPARE_WITH_TIMEOUT(childPaths(section), paths.mid(0, count), changeSeenMs);
    }
    qInfo("%d readings of the file for %s twice", int(changes.count()), qPrintable(how));
}

void tst_FavoritesWatch::burstOfWritesIsReadOnce()
{
    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QStringList paths = numbered(env.root() + QStringLiteral("/f"), 1, 50);
    QVERIFY(makeFile(file, favoritesFileText(paths.mid(0, 1))));
    FileSystemView panel;
    QSignalSpy changes(watchOf(panel), SIGNAL(changed()));

    QElapsedTimer clock;
    clock.start();
    for (int count = 2; count <= paths.size(); ++count)
        QVERIFY(replaceFile(file, favoritesFileText(paths.mid(0, count))));
    const qint64 writingMs = clock.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(childPaths(favoritesSection(panel)), paths, changeSeenMs);
    qInfo("%d checked writes elsewhere in %lld ms: %d readings here", int(paths.size() - 1), writingMs,
          int(changes.count()));
    QVERIFY(changes.count() < paths.size() - 1);
}

void tst_FavoritesWatch::panelsOfOneProcessInStep()
{
    const ShortIntervals brief;
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"a/sub", "b"}));
    const QString a = env.root() + QStringLiteral("/a");
    const QString b = env.root() + QStringLiteral("/b");
    FileSystemView first;
    FileSystemView second;
    TestFileView firstHost;
    first.BindingConnectionsWithWidget(&firstHost);
    QSignalSpy shown(treeOf(second)->model(), &QAbstractItemModel::rowsInserted);

    emit firstHost.sglAddFavoritesItem(a);
    QTRY_COMPARE_WITH_TIMEOUT(childPaths(favoritesSection(second)), QStringList({a}), changeSeenMs);
    QVERIFY(!shown.isEmpty());
    // Listed as a loaded favorite is, and the section opened for its first favorite.
    QCOMPARE(childTexts(favoritesSection(second)->child(0)), QStringList({"sub"}));
    QVERIFY(favoritesSection(second)->isExpanded());

    // Closed by the user, it stays closed as others' favorites come in.
    favoritesSection(second)->setExpanded(false);
    emit firstHost.sglAddFavoritesItem(b);
    QTRY_COMPARE_WITH_TIMEOUT(childPaths(favoritesSection(second)), QStringList({a, b}), changeSeenMs);
    QVERIFY(!favoritesSection(second)->isExpanded());
}

void tst_FavoritesWatch::panelFollowsAnotherProcess()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"mine"}));
    const QString mine = env.root() + QStringLiteral("/mine");
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    emit host.sglAddFavoritesItem(mine);
    // The other process numbers its favorites from what it loads: it must find this one stored.
    QTRY_COMPARE(storedList(env.favoritesFile()), QStringList({mine}));
    QSignalSpy changes(watchOf(panel), SIGNAL(changed()));

    QProcess other;
    constexpr int added = 100;
    startFavoritesAdder(&other, addingArguments(env.configHome(), env.root() + QStringLiteral("/other"), added));
    QSignalSpy finished(&other, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QVERIFY(other.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // The other process's favorites come in while it runs, not only once it has ended.
    QTRY_VERIFY_WITH_TIMEOUT(favoritesSection(panel)->childCount() > 1, changeSeenMs);
    QVERIFY(!finished.isEmpty() || finished.wait(hangBoundMs));
    QCOMPARE(other.exitCode(), 0);
    const qint64 addingMs = clock.elapsed();
    const QStringList expected = QStringList(mine) + numbered(env.root() + QStringLiteral("/other"), 2, added + 1);
    QTRY_COMPARE_WITH_TIMEOUT(childPaths(favoritesSection(panel)), expected, changeSeenMs);
    QCOMPARE(storedList(env.favoritesFile()), expected);
    qInfo("%d additions by another process in about %lld ms: %d readings here", added, addingMs,
          int(changes.count()));
}

void tst_FavoritesWatch::removalsAndMovesReachOtherPanels_data()
{
    QTest::addColumn<QString>("where"); // "panel": another panel of this process; "process": another process
    QTest::addColumn<QString>("change"); // remove, up or down, on the second favorite
    QTest::addColumn<QList<int>>("order"); // the stored favorites' indexes afterwards

    QTest::newRow("removed by a panel") << "panel" << "remove" << QList<int>{0, 2};
    QTest::newRow("moved up by a panel") << "panel" << "up" << QList<int>{1, 0, 2};
    QTest::newRow("removed by a process") << "process" << "remove" << QList<int>{0, 2};
    QTest::newRow("moved down by a process") << "process" << "down" << QList<int>{0, 2, 1};
}

// The running panel follows without an addition of its own, and its next one neither brings a
// removed favorite back nor undoes a move.
void tst_FavoritesWatch::removalsAndMovesReachOtherPanels()
{
    const ShortIntervals brief;
    QFETCH(QString, where);
    QFETCH(QString, change);
    QFETCH(QList<int>, order);
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"a", "b/b1", "c", "late"}));
    const QStringList stored{env.root() + "/a", env.root() + "/b", env.root() + "/c"};
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText(stored)));
    FileSystemView running;
    TestFileView host;
    running.BindingConnectionsWithWidget(&host);
    QTreeWidgetItem *section = favoritesSection(running);
    // The favorite that changes is current and open here: a move keeps it so.
    QTreeWidgetItem *changedItem = section->child(1);
    treeOf(running)->setCurrentItem(changedItem);
    changedItem->setExpanded(true);
    QStringList expected;
    for (const int i : order)
        expected.append(stored.at(i));

    const QString changed = stored.at(1);
    if (where == QLatin1String("process")) {
        const std::optional<AdderReport> report = runFavoritesAdder(change == QLatin1String("remove")
            ? removingArguments(env.configHome(), changed)
            : movingArguments(env.configHome(), changed, change));
        QVERIFY(report);
        QCOMPARE(report->section, expected);
    } else {
        FileSystemView other;
        QTreeWidgetItem *otherSection = favoritesSection(other);
        QTreeWidgetItem *favorite = otherSection->child(1);
        if (change == QLatin1String("remove")) {
            treeOf(other)->setCurrentItem(favorite);
            QTest::keyClick(treeOf(other), Qt::Key_Delete);
        } else {
            QMenu *menu = requestMenu(favorite, QContextMenuEvent::Keyboard);
            QVERIFY(menu);
            actionByText(menu, change == QLatin1String("up") ? MenuText::moveUp : MenuText::moveDown)->trigger();
            menu->close();
        }
        QCOMPARE(childPaths(otherSection), expected);
    }
    QTRY_COMPARE_WITH_TIMEOUT(storedList(file), expected, changeSeenMs);
    QTRY_COMPARE_WITH_TIMEOUT(childPaths(section), expected, changeSeenMs);
    if (change != QLatin1String("remove")) {
        QCOMPARE(treeOf(running)->currentItem(), changedItem);
        QVERIFY(changedItem->isExpanded());
    }

    emit host.sglAddFavoritesItem(env.root() + QStringLiteral("/late"));
    expected.append(env.root() + QStringLiteral("/late"));
    QCOMPARE(childPaths(section), expected);
    QTRY_COMPARE_WITH_TIMEOUT(storedList(file), expected, changeSeenMs);
}

void tst_FavoritesWatch::removalSticksWhileAnotherProcessAdds()
{
    const ShortIntervals brief;
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"a", "b", "c"}));
    const QStringList stored{env.root() + "/a", env.root() + "/b", env.root() + "/c"};
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText(stored)));
    FileSystemView panel;
    QTreeWidget *tree = treeOf(panel);
    QTreeWidgetItem *section = favoritesSection(panel);

    QProcess other;
    QSignalSpy finished(&other, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    constexpr int added = 100;
    startFavoritesAdder(&other, addingArguments(env.configHome(), env.root() + QStringLiteral("/other"), added));
    QVERIFY(other.waitForStarted());
    // Once the other process has begun to add, the first stored favorite is removed here; the
    // event loop runs on meanwhile, as a host's does.
    QTRY_VERIFY_WITH_TIMEOUT(section->childCount() > stored.size(), changeSeenMs);
    if (!finished.isEmpty())
        QSKIP("the other process ended before the removal");
    tree->setCurrentItem(section->child(0));
    QTest::keyClick(tree, Qt::Key_Delete);
    QVERIFY(!finished.isEmpty() || finished.wait(hangBoundMs));
    QCOMPARE(other.exitCode(), 0);
    const AdderReport output = AdderReport::parse(other.readAllStandardOutput());
    QCOMPARE(output.added.size(), added);

    const QStringList expected = stored.mid(1) + output.added;
    QTRY_COMPARE_WITH_TIMEOUT(storedList(file), expected, changeSeenMs);
    QTRY_COMPARE_WITH_TIMEOUT(childPaths(section), expected, changeSeenMs);
    // The other process dropped it too, at its next save after the removal.
    QVERIFY(!output.section.contains(stored.at(0)));
}

QTEST_MAIN(tst_FavoritesWatch)
#include "tst_favorites_watch.moc"
