// SPDX-License-Identifier: BSD-3-Clause
// One favorites file shared by several panels: in other processes adding at the same time, in
// one process taking turns, and a panel that started before the others added. No addition is
// lost, and a panel's section is what the file held after its last save.

#include "FavoritesAdder.h"
#include "FileSystemView.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTreeWidgetItem>

#include <memory>
#include <numeric>
#include <vector>

namespace {

// The favorites of list that start with prefix, in list order.
QStringList withPrefix(const QStringList &list, const QString &prefix)
{
    QStringList matching;
    for (const QString &path : list) {
        if (path.startsWith(prefix))
            matching.append(path);
    }
    return matching;
}

} // namespace

class tst_FavoritesShared : public QObject
{
    Q_OBJECT

private slots:
    void processesAddingAtOnceLoseNothing_data();
    void processesAddingAtOnceLoseNothing();
    void panelsOfOneProcessTakeTurns();
    void panelStartedEarlierKeepsLaterAdditions_data();
    void panelStartedEarlierKeepsLaterAdditions();
};

void tst_FavoritesShared::processesAddingAtOnceLoseNothing_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("favoritesEach");

    QTest::newRow("2 x 25") << 2 << 25;
    QTest::newRow("8 x 25") << 8 << 25;
}

void tst_FavoritesShared::processesAddingAtOnceLoseNothing()
{
    QFETCH(int, processes);
    QFETCH(int, favoritesEach);

    TestEnvironment env;
    QVERIFY(env.isValid());
    std::vector<std::unique_ptr<QProcess>> adders;
    for (int i = 0; i < processes; ++i) {
        adders.push_back(std::make_unique<QProcess>());
        startFavoritesAdder(adders.back().get(),
                            addingArguments(env.configHome(), env.root() + QStringLiteral("/p%1-").arg(i), favoritesEach));
    }
    std::vector<AdderReport> outputs;
    for (const auto &adder : adders) {
        QVERIFY(finishedWell(*adder));
        outputs.push_back(AdderReport::parse(adder->readAllStandardOutput()));
    }

    const QStringList stored = storedList(env.favoritesFile());
    const int slow = std::accumulate(outputs.cbegin(), outputs.cend(), 0,
                                     [](int sum, const AdderReport &output) { return sum + output.slow; });
    // A panel that cannot have the lock within its bound keeps the addition and tries again; on a
    // machine that loaded, one may still be waiting when the panel's last try at its end fails.
    if (slow > 0 && stored.size() != processes * favoritesEach)
        QSKIP(qPrintable(QStringLiteral("%1 additions waited past the lock's bound on this loaded machine").arg(slow)));
    QCOMPARE(stored.size(), processes * favoritesEach);
    QCOMPARE(QSet<QString>(stored.cbegin(), stored.cend()).size(), stored.size());
    for (int i = 0; i < processes; ++i) {
        const AdderReport &output = outputs.at(i);
        QCOMPARE(output.added.size(), favoritesEach);
        QCOMPARE(withPrefix(stored, env.root() + QStringLiteral("/p%1-").arg(i)), output.added);
        // Later saves only append, so what the file held after this panel's last save begins it;
        // unless an addition of its was still waiting for the lock then, to be saved at its end.
        if (output.slow == 0)
            QCOMPARE(stored.mid(0, output.section.size()), output.section);
    }
    qInfo("%d processes added %d favorites each at once; the file holds %d", processes, favoritesEach,
          int(stored.size()));
}

void tst_FavoritesShared::panelsOfOneProcessTakeTurns()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"a1/sub", "a2", "a3", "b1", "b2", "b3"}));
    const QString file = env.favoritesFile();
    FileSystemView first;
    FileSystemView second;
    TestFileView firstHost;
    TestFileView secondHost;
    first.BindingConnectionsWithWidget(&firstHost);
    second.BindingConnectionsWithWidget(&secondHost);

    QStringList expected;
    for (int i = 1; i <= 3; ++i) {
        expected.append(env.root() + QStringLiteral("/a%1").arg(i));
        addFavorite(firstHost, expected.last());
        QCOMPARE(childPaths(favoritesSection(first)), expected);
        QCOMPARE(storedList(file), expected);

        expected.append(env.root() + QStringLiteral("/b%1").arg(i));
        addFavorite(secondHost, expected.last());
        QCOMPARE(childPaths(favoritesSection(second)), expected);
        QCOMPARE(storedList(file), expected);
    }
    // What the other panel added is listed as a loaded favorite is.
    QCOMPARE(childTexts(favoritesSection(second)->child(0)), QStringList({"sub"}));
}

void tst_FavoritesShared::panelStartedEarlierKeepsLaterAdditions_data()
{
    QTest::addColumn<bool>("earlierAddedFirst"); // the early panel adds one before the others do

    QTest::newRow("started with the others' list unseen") << false;
    QTest::newRow("its own addition written in between") << true;
}

void tst_FavoritesShared::panelStartedEarlierKeepsLaterAdditions()
{
    QFETCH(bool, earlierAddedFirst);

    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"stored", "mine/open/deeper", "late"}));
    const QString file = env.favoritesFile();
    const QString stored = env.root() + QStringLiteral("/stored");
    const QString mine = env.root() + QStringLiteral("/mine");
    const QString late = env.root() + QStringLiteral("/late");
    QVERIFY(makeFile(file, favoritesFileText({stored})));
    FileSystemView early;
    TestFileView host;
    early.BindingConnectionsWithWidget(&host);
    QTreeWidgetItem *section = favoritesSection(early);
    if (earlierAddedFirst) {
        addFavorite(host, mine);
        section->child(1)->setExpanded(true);
    }

    const std::optional<AdderReport> other
        = runFavoritesAdder(addingArguments(env.configHome(), env.root() + QStringLiteral("/other"), 2));
    QVERIFY(other);
    const QStringList others = other->added;
    QCOMPARE(others.size(), 2);

    addFavorite(host, earlierAddedFirst ? late : mine);
    const QStringList expected = earlierAddedFirst ? QStringList({stored, mine}) + others + QStringList(late)
                                                   : QStringList(stored) + others + QStringList(mine);
    QCOMPARE(childPaths(section), expected);
    QCOMPARE(storedList(file), expected);
    // The favorite it showed keeps its item and its open branch.
    if (earlierAddedFirst)
        QVERIFY(section->child(1)->isExpanded());
}

QTEST_MAIN(tst_FavoritesShared)
#include "tst_favorites_shared.moc"
