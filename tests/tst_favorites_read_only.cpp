// SPDX-License-Identifier: BSD-3-Clause
// The favorites file where it cannot be written: a read-only file or a folder without write
// permission leaves the file as it was, while the panel still lists what the host added; what it
// added is left beside the file at its quit and stored by the next start, and what the panel
// changed meanwhile is saved once it can be.

#include "FavoritesStore_p.h"
#include "FileSystemView.h"
#include "StoredFavorites.h"
#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidgetItem>

class tst_FavoritesReadOnly : public QObject
{
    Q_OBJECT

private slots:
    void readOnlyLocationLeavesFileAsItWas_data();
    void readOnlyLocationLeavesFileAsItWas();
    void removedAndAddedAgainWhileReadOnlyStays();
};

void tst_FavoritesReadOnly::readOnlyLocationLeavesFileAsItWas_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("folderWritable");

    QTest::newRow("read-only file") << true << false << true;
    // Windows has no write permission on folders: its read-only attribute on one is ignored.
#ifndef Q_OS_WIN
    QTest::newRow("folder without write permission") << true << true << false;
    QTest::newRow("read-only file in a folder without write permission") << true << false << false;
    // With no file, the value for fileWritable has no effect: the permission call on the file is
    // skipped.
    QTest::newRow("no file, folder without write permission") << false << true << false;
#endif
}

void tst_FavoritesReadOnly::readOnlyLocationLeavesFileAsItWas()
{
    FSV_RUN_WITH_FILE_PERMISSIONS();
    QFETCH(bool, fileExists);
    QFETCH(bool, fileWritable);
    QFETCH(bool, folderWritable);

    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"A/a1", "B/b1"}));
    const QString a = env.root() + QStringLiteral("/A");
    const QString b = env.root() + QStringLiteral("/B");
    const QString file = env.favoritesFile();
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray stored = fileExists ? favoritesFileText({a}) : QByteArray();
    if (fileExists)
        QVERIFY(makeFile(file, stored));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadUser;
    const QFile::Permissions readWrite = readOnly | QFile::WriteOwner | QFile::WriteUser;
    const QFile::Permissions searchable = QFile::ExeOwner | QFile::ExeUser;
    // Restored before the environment removes the folder.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, readWrite | searchable); });
    QVERIFY(!fileExists || QFile::setPermissions(file, fileWritable ? readWrite : readOnly));
    QVERIFY(QFile::setPermissions(folder, (folderWritable ? readWrite : readOnly) | searchable));
    const QStringList before = fileExists ? QStringList({a}) : QStringList();

    QElapsedTimer clock;
    clock.start();
    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        addFavorite(host, b);
        const QTreeWidgetItem *section = favoritesSection(panel);
        QCOMPARE(childPaths(section), before + QStringList({b}));
        QCOMPARE(childTexts(section->child(section->childCount() - 1)), QStringList({"b1"}));
    }
    QVERIFY2(clock.elapsed() < hangBoundMs, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));

    QCOMPARE(QFileInfo::exists(file), fileExists);
    QCOMPARE(fileBytes(file), stored);
    // Where the folder takes it, what the host added waits beside the file for the next start.
    const QStringList beside = filesBeside(file);
    if (!folderWritable) {
        QCOMPARE(beside, QStringList());
        return;
    }
    QCOMPARE(beside.size(), 1);
    QVERIFY2(beside.first().startsWith(QFileInfo(file).fileName() + QStringLiteral(".pending-")), qPrintable(beside.first()));
    QCOMPARE(storedList(QFileInfo(file).dir().filePath(beside.first())), QStringList({b}));
    QVERIFY(QFile::setPermissions(file, readWrite));
    const FileSystemView next;
    QCOMPARE(childPaths(favoritesSection(next)), before + QStringList({b}));
    QCOMPARE(storedList(file), before + QStringList({b}));
    QCOMPARE(filesBeside(file), QStringList());
}

// A favorite removed and added again while nothing could be written is there, in every panel,
// once saving works again.
void tst_FavoritesReadOnly::removedAndAddedAgainWhileReadOnlyStays()
{
    FSV_RUN_WITH_FILE_PERMISSIONS();
    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QString folder = QFileInfo(file).absolutePath();
    QVERIFY(makeFile(file, favoritesFileText({"/A", "/B"})));
    QObject firstPanel;
    QObject secondPanel;
    FavoritesStore first(file, &firstPanel);
    FavoritesStore second(file, &secondPanel);
    first.reload();
    second.reload();
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ExeOwner | QFile::ExeUser;
    const QFile::Permissions readWrite = readOnly | QFile::WriteOwner | QFile::WriteUser;
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, readWrite); });
    QVERIFY(QFile::setPermissions(file, readOnly) && QFile::setPermissions(folder, readOnly));

    QVERIFY(first.remove(QStringLiteral("/A")));
    QCoreApplication::processEvents();
    QVERIFY(first.add(QStringLiteral("/A")));
    QCoreApplication::processEvents();
    second.reload();
    QVERIFY(first.favorites().contains(QStringLiteral("/A")));

    QVERIFY(QFile::setPermissions(folder, readWrite) && QFile::setPermissions(file, readWrite));
    QTRY_VERIFY_WITH_TIMEOUT(!first.isSavePending(), 10000);
    second.reload();
    QCOMPARE(storedList(file).size(), 2);
    QVERIFY(storedList(file).contains(QStringLiteral("/A")));
    QCOMPARE(first.favorites(), storedList(file));
    QCOMPARE(second.favorites(), storedList(file));
}

QTEST_MAIN(tst_FavoritesReadOnly)
#include "tst_favorites_read_only.moc"
