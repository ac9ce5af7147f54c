// SPDX-License-Identifier: BSD-3-Clause
// The favorites store on its own: its operations, the three-way merge of its saves with what
// other panels or users did to the file meanwhile, and its retries.

#include "FavoritesLock_p.h"
#include "FavoritesStore_p.h"
#include "ShortIntervals.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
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

// The favorites lines as QSettings writes them, in its order of keys, with the platform's line end.
QByteArray favoritesLines(const QStringList &favorites)
{
    QStringList keys;
    for (int n = 1; n <= favorites.size(); ++n)
        keys.append(QString::number(n));
    std::sort(keys.begin(), keys.end());
    QByteArray lines;
    for (const QString &n : qAsConst(keys))
        lines += "Favorites" + n.toLatin1() + '=' + favorites.at(n.toInt() - 1).toUtf8() + settingsLineEnd;
    return lines + "Number=" + QByteArray::number(favorites.size()) + settingsLineEnd;
}

// text with "{favorites}" replaced by the lines of favorites.
QByteArray withLines(QByteArray text, const QStringList &favorites)
{
    return text.replace("{favorites}", favoritesLines(favorites));
}

QStringList filesAside(const QString &file)
{
    const QFileInfo info(file);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".damaged-*")});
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
    void stuckLockHolderLosesNothingAtDestruction();
    void additionsLeftBesideTheFileAreTakenIn();
    void listFollowsOnlyOnceTheLockIsLetGo_data();
    void listFollowsOnlyOnceTheLockIsLetGo();
    void otherLinesAreKeptByteForByte_data();
    void otherLinesAreKeptByteForByte();
    void staleKeysAreRemoved_data();
    void staleKeysAreRemoved();
    void damageIsNoRemoval_data();
    void damageIsNoRemoval();
};

void tst_FavoritesStore::savesMergeWithTheFile_data()
{
    // Every kind of change a store keeps until its save, and how it meets what others did to the file.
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
    // A move is of the one favorite, placed after the one before it here: a move saved after
    // another panel's (retried, or made before that panel's was seen) undoes neither it nor a
    // removal made there.
    QTest::newRow("moved here and elsewhere, both stay") << QStringList({"A", "B", "C"})
        << QStringList({"move A 1"}) << QStringList({"C", "A", "B"}) << QStringList({"C", "B", "A"});
    QTest::newRow("moved here, removed elsewhere before it was seen") << QStringList({"A", "B", "C", "D"})
        << QStringList({"move D 1"}) << QStringList({"A", "C", "D"}) << QStringList({"A", "D", "C"});
    QTest::newRow("two moves here, as shown") << QStringList({"A", "B", "C", "D"})
        << QStringList({"move D 0", "move C 0", "move A 3"}) << QStringList({"A", "B", "C", "D"})
        << QStringList({"C", "D", "B", "A"});
    QTest::newRow("dropped here at a place, moved elsewhere") << QStringList({"A", "B", "C"})
        << QStringList({"add X", "move X 0"}) << QStringList({"B", "A", "C"}) << QStringList({"X", "B", "A", "C"});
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
    store.reload();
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
    store.reload();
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
    store.reload();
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
    const ShortIntervals brief;
    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({"A"})));
    QObject panel;
    FavoritesStore store(file, &panel);
    store.reload();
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
        store->reload();
        store->add(QStringLiteral("A"));
    }
    QCOMPARE(storedList(file), QStringList({"A"}));
}

// A host that quits while another holds the lock (stopped, in a debugger) keeps what it added.
void tst_FavoritesStore::stuckLockHolderLosesNothingAtDestruction()
{
    const ShortIntervals brief;
    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({"/A"})));
    FavoritesLock holder(file, 0);
    QVERIFY(holder.isHeld());
    QStringList expected{"/A"};
    {
        QObject panel;
        auto *store = new FavoritesStore(file, &panel);
        store->reload();
        for (int i = 1; i <= 10; ++i) {
            expected.append(QStringLiteral("/F") + QString::number(i));
            store->add(expected.last());
            QCoreApplication::processEvents();
        }
        QVERIFY(store->isSavePending());
        QCOMPARE(storedList(file), QStringList({"/A"}));
    }
    QCOMPARE(storedList(file), expected);
}

// What a panel that quit could not store, left beside the file, comes into a running panel at its
// next reload, and the file, once it holds it, has nothing beside it any more.
void tst_FavoritesStore::additionsLeftBesideTheFileAreTakenIn()
{
    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({"/A"})));
    QObject panel;
    FavoritesStore store(file, &panel);
    store.reload();
    QVERIFY(makeFile(file + QStringLiteral(".pending-1-1"), favoritesFileText({"/B", "/A"})));
    QSignalSpy changes(&store, &FavoritesStore::favoritesChanged);

    store.reload();
    QCOMPARE(store.favorites(), QStringList({"/A", "/B"}));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.last().first().toStringList(), QStringList({"/A", "/B"}));
    QCOMPARE(storedList(file), QStringList({"/A", "/B"}));
    QCOMPARE(filesBeside(file), QStringList());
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
    store.reload();
    if (!meanwhile.isEmpty()) {
        store.add(QStringLiteral("/B"));
        QVERIFY(makeFile(file, meanwhile));
        QCoreApplication::processEvents();
    }
    QVERIFY(!lockFree.isEmpty());
    QCOMPARE(lockFree, QVector<bool>(lockFree.size(), true));
    QVERIFY(!store.isSavePending());
}

// A save replaces General's Number and Favorites<n> lines and nothing else: the host's own values
// of every kind stay as they were, in the text form their writer left.
void tst_FavoritesStore::otherLinesAreKeptByteForByte_data()
{
    QTest::addColumn<QByteArray>("text"); // {favorites}: the lines of the list
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected");

    const QStringList operations{"add /C", "remove /A", "move /B 0"};
    const QList<QStringList> results{{"/A", "/B", "/C"}, {"/B"}, {"/B", "/A"}};
    const QList<std::pair<const char *, QByteArray>> texts{
        {"strings and groups", "[General]\n{favorites}theme=dark\nzoom=2\n[Window]\ngeometry=@Rect(0 0 640 480)\n"
                               "title=\"a, b\"\n"},
        {"a QColor and a QDateTime", "[General]\n{favorites}accent=@Variant(\\0\\0\\0\\x43\\x1\\xff\\xff\\0\\0\\x80\\x80\\xff\\xff\\0\\0)\n"
                                     "lastRun=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8a\\xe2\\x3\\xc2\\xb8\\xa0\\0\\x1)\n"},
        {"comments and blanks", "; the host's notes\n\n[General]\n  ; before\n{favorites}\n; after\nkey = spaced value \n"},
        {"a Qt 6 UTF-8 line", "[General]\n{favorites}title=Caf\xc3\xa9 \xe2\x82\xac\n[%General]\nNumber=7\n"},
        {"keys before the first section", "shown=true\n{favorites}[Other]\nFavorites1=/elsewhere\n"},
        {"CRLF lines around", "[General]\r\nbefore=1\r\n{favorites}after=2\r\n"},
    };
    for (const auto &text : texts) {
        for (int i = 0; i < operations.size(); ++i)
            QTest::addRow("%s, %s", text.first, qPrintable(operations.at(i))) << text.second << operations.at(i) << results.at(i);
    }
}

void tst_FavoritesStore::otherLinesAreKeptByteForByte()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QByteArray before = withLines(text, {"/A", "/B"});
    QVERIFY(makeFile(file, before));
    QObject panel;
    FavoritesStore store(file, &panel);
    store.reload();
    QCOMPARE(store.favorites(), QStringList({"/A", "/B"}));
    QCOMPARE(fileBytes(file), before);
    apply(store, operation);
    QCoreApplication::processEvents();
    QVERIFY(!store.isSavePending());
    QCOMPARE(fileBytes(file), withLines(text, expected));
    QCOMPARE(storedList(file), expected);
    QCOMPARE(filesAside(file), QStringList());
}

// Favorites<n> keys that hold no favorite of the list any more go at the next save.
void tst_FavoritesStore::staleKeysAreRemoved_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("saved"); // after "add /C"

    QTest::newRow("past Number") << QByteArray("[General]\nFavorites1=/A\nFavorites2=/B\nFavorites3=/old\nFavorites9=/older\nNumber=2\n")
                                 << withLines("[General]\n{favorites}", {"/A", "/B", "/C"});
    QTest::newRow("a gap") << QByteArray("[General]\nFavorites1=/A\nFavorites3=/B\nNumber=3\n")
                           << withLines("[General]\n{favorites}", {"/A", "/B", "/C"});
    QTest::newRow("a key twice, a path twice") << QByteArray("[General]\nFavorites1=/gone\nFavorites1=/A\nFavorites2=/A\nFavorites3=/B\nNumber=3\n")
                                               << withLines("[General]\n{favorites}", {"/A", "/B", "/C"});
    QTest::newRow("in a second General, host keys between")
        << QByteArray("[General]\nFavorites1=/A\nhost=1\n[Other]\nx=2\n[general]\nFavorites2=/B\nNumber=2\n")
        << QByteArray(withLines("[General]\n{favorites}", {"/A", "/B", "/C"}) + "host=1\n[Other]\nx=2\n[general]\n");
}

void tst_FavoritesStore::staleKeysAreRemoved()
{
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, saved);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, QByteArray(contents).replace("\n", settingsLineEnd)));
    QObject panel;
    FavoritesStore store(file, &panel);
    store.reload();
    QVERIFY(store.add(QStringLiteral("/C")));
    QCoreApplication::processEvents();
    QCOMPARE(fileBytes(file), QByteArray(saved).replace(settingsLineEnd, "\n").replace("\n", settingsLineEnd));
}

// A file that stands but lost the list two running panels last saw in it leaves both lists as
// they are; the next addition stores the whole list, with the damaged file kept aside whole where
// it cannot be rewritten in place. Number=0 and a file removed are removals.
void tst_FavoritesStore::damageIsNoRemoval_data()
{
    QTest::addColumn<QByteArray>("damaged"); // null: the file removed
    QTest::addColumn<bool>("isRemoval");
    QTest::addColumn<bool>("keptAside");

    QByteArray noise(300, Qt::Uninitialized);
    quint32 state = 20261231;
    for (char &c : noise) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    QTest::newRow("cut to 0 bytes") << QByteArray("") << false << false;
    QTest::newRow("cut before Number") << QByteArray("[General]\nFavorites1=/A\nFavorites2=/B\n") << false << false;
    QTest::newRow("cut within Number's key") << QByteArray("[General]\nFavorites1=/A\nFavorites2=/B\nNumb") << false << true;
    QTest::newRow("cut within Number's value") << QByteArray("[General]\nFavorites1=/A\nFavorites2=/B\nNumber=") << false << false;
    QTest::newRow("Number unparsable") << QByteArray("[General]\nFavorites1=/A\nFavorites2=/B\nNumber=2x\n") << false << false;
    QTest::newRow("random bytes") << noise << false << true;
    QTest::newRow("Number=0") << QByteArray("[General]\nNumber=0\n") << true << false;
    QTest::newRow("file removed") << QByteArray() << true << false;
}

void tst_FavoritesStore::damageIsNoRemoval()
{
    QFETCH(QByteArray, damaged);
    QFETCH(bool, isRemoval);
    QFETCH(bool, keptAside);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QStringList stored{"/A", "/B"};
    QVERIFY(makeFile(file, favoritesFileText(stored)));
    QObject firstPanel;
    QObject secondPanel;
    FavoritesStore first(file, &firstPanel);
    FavoritesStore second(file, &secondPanel);
    first.reload();
    second.reload();
    if (damaged.isNull())
        QVERIFY(QFile::remove(file));
    else
        QVERIFY(makeFile(file, damaged));

    first.reload();
    second.reload();
    const QStringList kept = isRemoval ? QStringList() : stored;
    QCOMPARE(first.favorites(), kept);
    QCOMPARE(second.favorites(), kept);
    QCOMPARE(fileBytes(file), damaged.isNull() ? QByteArray() : damaged);
    QVERIFY(!first.isSavePending());

    QVERIFY(first.add(QStringLiteral("/C")));
    QCoreApplication::processEvents();
    QVERIFY(!first.isSavePending());
    const QStringList expected = kept + QStringList(QStringLiteral("/C"));
    QCOMPARE(storedList(file), expected);
    second.reload();
    QCOMPARE(second.favorites(), expected);
    const QStringList aside = filesAside(file);
    QCOMPARE(aside.size(), keptAside ? 1 : 0);
    if (keptAside)
        QCOMPARE(fileBytes(QFileInfo(file).dir().filePath(aside.first())), damaged);
}

QTEST_MAIN(tst_FavoritesStore)
#include "tst_favorites_store.moc"
