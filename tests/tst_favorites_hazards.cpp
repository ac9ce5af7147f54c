// SPDX-License-Identifier: BSD-3-Clause
// The favorites file against other users and unlucky states of the machine: a favorites file
// that is a link to a document, a root host on a user's file, odd files at the lock names,
// favorites removed by hand, a burst of additions, a stopped lock holder, and a load that has
// nothing to change. Unix only: the fixtures are made with owners, modes, FIFOs, links and
// signals.

#include "FavoritesLock_p.h"
#include "FileSystemView.h"
#include "ShortIntervals.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidgetItem>

#include <memory>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t otherUser = 4242;

struct Panel
{
    FileSystemView panel;
    TestFileView host;
    Panel() { panel.BindingConnectionsWithWidget(&host); }
    QStringList favorites() const { return childPaths(favoritesSection(panel)); }
};

QByteArray name(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

class tst_FavoritesHazards : public QObject
{
    Q_OBJECT

private slots:
    void linkedFileIsWrittenOnlyWhenItIsAFavoritesFile_data();
    void linkedFileIsWrittenOnlyWhenItIsAFavoritesFile();
    void rootHostKeepsTheOwner_data();
    void rootHostKeepsTheOwner();
    void oddFilesAtLockNamesDoNotBlock_data();
    void oddFilesAtLockNamesDoNotBlock();
    void favoriteRemovedByHandStaysRemoved();
    void burstOfAdditionsIsSavedOnce();
    void stoppedLockHolderCostsOneWait();
    void loadWritesOnlyWhenTheFavoritesChange_data();
    void loadWritesOnlyWhenTheFavoritesChange();
};

void tst_FavoritesHazards::linkedFileIsWrittenOnlyWhenItIsAFavoritesFile_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("writtenThrough");

    QTest::newRow("a document") << QByteArray("Shopping\nmilk, eggs\nkey=value\n") << false;
    QTest::newRow("an empty document") << QByteArray("\n") << false;
    QTest::newRow("a favorites file") << favoritesFileText({"/A"}) << true;
}

void tst_FavoritesHazards::linkedFileIsWrittenOnlyWhenItIsAFavoritesFile()
{
    QFETCH(QByteArray, target);
    QFETCH(bool, writtenThrough);

    TestEnvironment env;
    const QString document = env.root() + QStringLiteral("/notes.txt");
    QVERIFY(makeFile(document, target));
    const QString file = env.favoritesFile();
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(QFile::link(document, file));

    {
        Panel panel;
        addFavorite(panel.host, QStringLiteral("/B"));
    }
    const QStringList aside = QDir(QFileInfo(file).path()).entryList({QStringLiteral("Favorites.ini.damaged-*")}, QDir::System | QDir::Files);
    if (writtenThrough) {
        QVERIFY(QFileInfo(file).isSymLink());
        QCOMPARE(storedList(document), QStringList({"/A", "/B"}));
        QCOMPARE(aside, QStringList());
    } else {
        QCOMPARE(fileBytes(document), target);
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(storedList(file), QStringList({"/B"}));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(QFileInfo(file).dir().filePath(aside.first())).symLinkTarget(), document);
    }
}

void tst_FavoritesHazards::rootHostKeepsTheOwner_data()
{
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<mode_t>("mode");

    QTest::newRow("a user's private file") << otherUser << mode_t(0600);
    QTest::newRow("a user's shared file") << otherUser << mode_t(0644);
    QTest::newRow("root's own file") << uid_t(0) << mode_t(0640);
}

void tst_FavoritesHazards::rootHostKeepsTheOwner()
{
    QFETCH(uid_t, owner);
    QFETCH(mode_t, mode);
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");

    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({"/A"})));
    QVERIFY(::chown(name(file).constData(), owner, owner) == 0 && ::chmod(name(file).constData(), mode) == 0);
    {
        Panel panel;
        addFavorite(panel.host, QStringLiteral("/B"));
    }
    struct stat status;
    QVERIFY(::stat(name(file).constData(), &status) == 0);
    QCOMPARE(storedList(file), QStringList({"/A", "/B"}));
    QCOMPARE(status.st_uid, owner);
    QCOMPARE(status.st_gid, gid_t(owner));
    QCOMPARE(status.st_mode & 07777, mode);
}

void tst_FavoritesHazards::oddFilesAtLockNamesDoNotBlock_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("fifo"); // else a link to a file elsewhere

    for (const char *suffix : LockFiles::suffixes) {
        QTest::addRow("FIFO at %s", suffix) << QString::fromLatin1(suffix) << true;
        QTest::addRow("link at %s", suffix) << QString::fromLatin1(suffix) << false;
    }
}

void tst_FavoritesHazards::oddFilesAtLockNamesDoNotBlock()
{
    QFETCH(QString, suffix);
    QFETCH(bool, fifo);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({"/A"})));
    const QString elsewhere = env.root() + QStringLiteral("/elsewhere");
    QVERIFY(makeFile(elsewhere, "someone's"));
    const QString odd = file + suffix;
    QVERIFY(fifo ? ::mkfifo(name(odd).constData(), 0600) == 0 : QFile::link(elsewhere, odd));

    QElapsedTimer clock;
    clock.start();
    {
        Panel first;
        Panel second;
        addFavorite(first.host, QStringLiteral("/B"));
        addFavorite(second.host, QStringLiteral("/C"));
    }
    QVERIFY2(clock.elapsed() < hangBoundMs, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(storedList(file), QStringList({"/A", "/B", "/C"}));
    QCOMPARE(fileBytes(elsewhere), QByteArray("someone's"));
}

void tst_FavoritesHazards::favoriteRemovedByHandStaysRemoved()
{
    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({"/A", "/B", "/C"})));
    Panel panel;
    QVERIFY(makeFile(file, favoritesFileText({"/A", "/C"})));
    addFavorite(panel.host, QStringLiteral("/D"));
    QCOMPARE(panel.favorites(), QStringList({"/A", "/C", "/D"}));
    QCOMPARE(storedList(file), QStringList({"/A", "/C", "/D"}));
}

void tst_FavoritesHazards::burstOfAdditionsIsSavedOnce()
{
    constexpr int burst = 2000;
    TestEnvironment env;
    const QString file = env.favoritesFile();
    Panel panel;
    QStringList added;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= burst; ++i) {
        added.append(env.root() + QStringLiteral("/missing/F") + QString::number(i));
        emit panel.host.sglAddFavoritesItem(added.last());
    }
    QCoreApplication::processEvents();
    qInfo("a burst of %d additions in one turn: %lld ms", burst, clock.elapsed());
    QCOMPARE(panel.favorites(), added);
    QCOMPARE(storedList(file), added);
}

// A holder that took the lock and was stopped (Ctrl+Z, a debugger) keeps it until it goes on.
void tst_FavoritesHazards::stoppedLockHolderCostsOneWait()
{
    const ShortIntervals brief;
    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({"/A"})));
    const pid_t holder = ::fork();
    if (holder == 0) {
        const FavoritesLock lock(file, 0);
        ::raise(SIGSTOP);
        ::_exit(lock.isHeld() ? 0 : 1);
    }
    QVERIFY(holder > 0);
    auto reap = qScopeGuard([holder] { ::kill(holder, SIGKILL); ::waitpid(holder, nullptr, 0); });
    int status = 0;
    QVERIFY(::waitpid(holder, &status, WUNTRACED) == holder && WIFSTOPPED(status));

    QElapsedTimer clock;
    clock.start();
    Panel panel;
    const qint64 startMs = clock.restart();
    QStringList expected({"/A"});
    for (int i = 1; i <= 10; ++i) {
        expected.append(QStringLiteral("/F") + QString::number(i));
        addFavorite(panel.host, expected.last());
    }
    qInfo("while the lock's holder is stopped: start %lld ms, ten additions %lld ms", startMs, clock.elapsed());
    QCOMPARE(panel.favorites(), expected);
    QCOMPARE(storedList(file), QStringList({"/A"}));

    QVERIFY(::kill(holder, SIGCONT) == 0);
    QVERIFY(::waitpid(holder, &status, 0) == holder && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    reap.dismiss();
    QTRY_COMPARE_WITH_TIMEOUT(storedList(file), expected, 10000);
}

void tst_FavoritesHazards::loadWritesOnlyWhenTheFavoritesChange_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("written");

    QTest::newRow("hand-written UTF-8") << QByteArray("[General]\nNumber=1\nFavorites1=/M\xc3\xbcsik\n") << false;
    QTest::newRow("written by the other Qt major") << QByteArray("[General]\nFavorites1=/M\\xfcsik\nNumber=1\n") << false;
    QTest::newRow("comments and spaces") << QByteArray("; mine\n[General]\nNumber = 2\nFavorites1 = /A\nFavorites2 = /B\n") << false;
    QTest::newRow("CRLF") << QByteArray("[General]\r\nNumber=1\r\nFavorites1=/A\r\n") << false;
    QTest::newRow("stale keys above the count") << QByteArray("[General]\nFavorites1=/A\nFavorites2=/B\nNumber=1\n") << false;
    QTest::newRow("a duplicate") << QByteArray("[General]\nFavorites1=/A\nFavorites2=/A\nNumber=2\n") << true;
    QTest::newRow("an empty entry") << QByteArray("[General]\nFavorites1=\nFavorites2=/A\nNumber=2\n") << true;
    QTest::newRow("a count too large") << QByteArray("[General]\nFavorites1=/A\nNumber=3\n") << true;
}

void tst_FavoritesHazards::loadWritesOnlyWhenTheFavoritesChange()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, written);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, contents));
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite) && touched.setFileTime(past, QFileDevice::FileModificationTime));
    }
    const QStringList loaded = Panel().favorites();
    QCOMPARE(QFileInfo(file).lastModified() != past, written);
    QCOMPARE(fileBytes(file) != contents, written);
    QCOMPARE(storedList(file).size() == loaded.size(), true);
}

QTEST_MAIN(tst_FavoritesHazards)
#include "tst_favorites_hazards.moc"
