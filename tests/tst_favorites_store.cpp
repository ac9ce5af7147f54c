// SPDX-License-Identifier: BSD-3-Clause
// The favorites store on its own: its operations, the three-way merge of its saves with what
// other panels or users did to the file meanwhile, and its retries.

#include "FavoritesLock_p.h"
#include "FavoritesStore_p.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Applies "add <path>", "remove <path>" or "move <path> <index>" to store.
void apply(FavoritesStore &store, const QString &operation)
{
    const QStringList words = operation.split(QLatin1Char(' '));
    if (words.at(0) == QLatin1String("add"))
        store.add(words.at(1));
    else if (words.at(0) == QLatin1String("remove"))
        store.remove(words.at(1));
    else if (words.at(0) == QLatin1String("move"))
        store.move(words.at(1), words.at(2).toInt());
    else
        qFatal("unknown operation %s", qPrintable(operation));
}

} // namespace

class tst_FavoritesStore : public QObject
{
    Q_OBJECT

private slots:
    void savesMergeWithTheFile_data();
    void savesMergeWithTheFile();
    void reloadFollowsTheFileAndWritesOnlyForChanges_data();
    void reloadFollowsTheFileAndWritesOnlyForChanges();
    void changesOfOneTurnAreSavedOnce();
    void heldLockIsRetriedWithoutWaitingAgain();
    void pendingChangesAreSavedAtDestruction();
    void listFollowsOnlyOnceTheLockIsLetGo_data();
    void listFollowsOnlyOnceTheLockIsLetGo();
};

void tst_FavoritesStore::savesMergeWithTheFile_data()
{
    QTest::addColumn<QStringList>("stored");     // the file when the store loads it
    QTest::addColumn<QStringList>("operations"); // this store's, in one turn
    QTest::addColumn<QStringList>("meanwhile");  // the file as someone else left it before the save
    QTest::addColumn<QStringList>("expected");   // the list shown and stored after the save

    QTest::newRow("addition onto the file as it was") << QStringList({"A", "B"}) << QStringList({"add C"})
        << QStringList({"A", "B"}) << QStringList({"A", "B", "C"});
    QTest::newRow("removed by hand, not written back nor moved") << QStringList({"A", "B", "C"})
        << QStringList({"add D"}) << QStringList({"A", "C"}) << QStringList({"A", "C", "D"});
    QTest::newRow("added elsewhere comes in before ours") << QStringList({"A"}) << QStringList({"add B"})
        << QStringList({"A", "X"}) << QStringList({"A", "X", "B"});
    QTest::newRow("added here and elsewhere, once") << QStringList({"A"}) << QStringList({"add X"})
        << QStringList({"A", "X"}) << QStringList({"A", "X"});
    QTest::newRow("removed here wins over what was added elsewhere") << QStringList({"A", "B"})
        << QStringList({"remove B"}) << QStringList({"A", "B", "X"}) << QStringList({"A", "X"});
    QTest::newRow("added, then removed here, while added elsewhere") << QStringList({"A"})
        << QStringList({"add X", "remove X"}) << QStringList({"A", "X"}) << QStringList({"A"});
    QTest::newRow("removed here, then added again") << QStringList({"A", "B"})
        << QStringList({"remove A", "add A"}) << QStringList({"B"}) << QStringList({"B", "A"});
    QTest::newRow("moved here wins; additions elsewhere follow") << QStringList({"A", "B", "C"})
        << QStringList({"move C 0"}) << QStringList({"A", "B", "C", "D"}) << QStringList({"C", "A", "B", "D"});
    QTest::newRow("moved here, removed elsewhere") << QStringList({"A", "B", "C"})
        << QStringList({"move A 2"}) << QStringList({"A", "C"}) << QStringList({"C", "A"});
    QTest::newRow("everything removed here") << QStringList({"A", "B"})
        << QStringList({"remove A", "remove B"}) << QStringList({"A", "B"}) << QStringList();
}

void tst_FavoritesStore::savesMergeWithTheFile()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, operations);
    QFETCH(QStringList, meanwhile);
    QFETCH(QStringList, expected);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText(stored)));
    QObject panel;
    FavoritesStore store(file, &panel);
    QCOMPARE(FavoritesStore::of(&panel), &store);
    store.load();
    QCOMPARE(store.favorites(), stored);
    for (const QString &operation : operations)
        apply(store, operation);
    QVERIFY(store.isSavePending());
    QVERIFY(makeFile(file, favoritesFileText(meanwhile)));

    QCoreApplication::processEvents();
    QVERIFY(!store.isSavePending());
    QCOMPARE(store.favorites(), expected);
    QCOMPARE(storedList(file), expected);
}

void tst_FavoritesStore::reloadFollowsTheFileAndWritesOnlyForChanges_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QByteArray>("meanwhile");
    QTest::addColumn<QStringList>("reloaded");
    QTest::addColumn<bool>("written");

    const QByteArray ab("[General]\nFavorites1=A\nFavorites2=B\nNumber=2\n");
    QTest::newRow("unchanged") << ab << QStringList({"A", "B"}) << ab << QStringList({"A", "B"}) << false;
    QTest::newRow("removed by hand") << ab << QStringList({"A", "B"})
        << QByteArray("[General]\nFavorites1=B\nNumber=1\n") << QStringList({"B"}) << false;
    QTest::newRow("another text form, a comment") << ab << QStringList({"A", "B"})
        << QByteArray("; mine\n[General]\nNumber = 2\nFavorites1 = A\nFavorites2 = B\n") << QStringList({"A", "B"}) << false;
    QTest::newRow("a duplicate is dropped") << ab << QStringList({"A", "B"})
        << QByteArray("[General]\nFavorites1=A\nFavorites2=A\nFavorites3=B\nNumber=3\n") << QStringList({"A", "B"}) << true;
}

void tst_FavoritesStore::reloadFollowsTheFileAndWritesOnlyForChanges()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, loaded);
    QFETCH(QByteArray, meanwhile);
    QFETCH(QStringList, reloaded);
    QFETCH(bool, written);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, contents));
    QObject panel;
    FavoritesStore store(file, &panel);
    store.load();
    QCOMPARE(store.favorites(), loaded);
    QCOMPARE(fileBytes(file), contents);
    QVERIFY(makeFile(file, meanwhile));
    QSignalSpy changes(&store, &FavoritesStore::favoritesChanged);

    store.reload();
    QCOMPARE(store.favorites(), reloaded);
    QCOMPARE(changes.count(), reloaded == loaded ? 0 : 1);
    QCOMPARE(fileBytes(file) != meanwhile, written);
    QCOMPARE(storedList(file), reloaded);
}

void tst_FavoritesStore::changesOfOneTurnAreSavedOnce()
{
    TestEnvironment env;
    const QString file = env.favoritesFile();
    QObject panel;
    FavoritesStore store(file, &panel);
    store.load();
    QStringList added;
    for (int i = 1; i <= 50; ++i) {
        added.append(QStringLiteral("/F") + QString::number(i));
        QVERIFY(store.add(added.last()));
    }
    QVERIFY(!store.add(added.first()));
    QVERIFY(!store.add(QString()));
    QVERIFY(!QFileInfo::exists(file));
    QCoreApplication::processEvents();
    QCOMPARE(storedList(file), added);
    QVERIFY(!store.isSavePending());
}

void tst_FavoritesStore::heldLockIsRetriedWithoutWaitingAgain()
{
    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({"A"})));
    QObject panel;
    FavoritesStore store(file, &panel);
    store.load();
    auto holder = std::make_unique<FavoritesLock>(file, 0);
    QVERIFY(holder->isHeld());

    QElapsedTimer clock;
    clock.start();
    store.add(QStringLiteral("B"));
    QCoreApplication::processEvents();
    const qint64 firstMs = clock.restart();
    for (int i = 0; i < 10; ++i) {
        store.add(QStringLiteral("C") + QString::number(i));
        QCoreApplication::processEvents();
    }
    const qint64 laterMs = clock.elapsed();
    qInfo("with the lock held: first save %lld ms, ten more %lld ms", firstMs, laterMs);
    QVERIFY(store.isSavePending());
    QCOMPARE(storedList(file), QStringList({"A"}));
    QCOMPARE(store.favorites().size(), 12);

    holder.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!store.isSavePending(), 10000);
    QCOMPARE(storedList(file), store.favorites());
}

void tst_FavoritesStore::pendingChangesAreSavedAtDestruction()
{
    TestEnvironment env;
    const QString file = env.favoritesFile();
    {
        QObject panel;
        auto *store = new FavoritesStore(file, &panel);
        store->load();
        store->add(QStringLiteral("A"));
    }
    QCOMPARE(storedList(file), QStringList({"A"}));
}

// Whoever shows the list builds items and lists folders when it changes: by then the file's
// lock must be free again, or a folder on a dead share would hold up every other panel.
void tst_FavoritesStore::listFollowsOnlyOnceTheLockIsLetGo_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("meanwhile"); // written before the store's addition is saved

    QTest::newRow("load that drops a duplicate") << QByteArray("[General]\nFavorites1=/A\nFavorites2=/A\nNumber=2\n") << QByteArray();
    QTest::newRow("save that takes in another's addition") << favoritesFileText({"/A"}) << favoritesFileText({"/A", "/X"});
}

void tst_FavoritesStore::listFollowsOnlyOnceTheLockIsLetGo()
{
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, meanwhile);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, contents));
    QObject panel;
    FavoritesStore store(file, &panel);
    QVector<bool> lockFree;
    connect(&store, &FavoritesStore::favoritesChanged, this, [&] { lockFree.append(FavoritesLock(file, 0).isHeld()); });
    store.load();
    if (!meanwhile.isEmpty()) {
        store.add(QStringLiteral("/B"));
        QVERIFY(makeFile(file, meanwhile));
        QCoreApplication::processEvents();
    }
    QVERIFY(!lockFree.isEmpty());
    QCOMPARE(lockFree, QVector<bool>(lockFree.size(), true));
    QVERIFY(!store.isSavePending());
}

QTEST_MAIN(tst_FavoritesStore)
#include "tst_favorites_store.moc"
