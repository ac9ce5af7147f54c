// SPDX-License-Identifier: BSD-3-Clause
// Abandoned lock files: the clean-up between tries of the lock removes only an empty lock file
// that no live process holds and that is past a writer's first moments, leaving a live writer's
// and one that names its holder to QLockFile; and a panel takes over the lock files that a
// finished writer left, within a bound. A lock that cannot be made is told from a busy one,
// however short the wait.

#include "FavoritesAdder.h"
#include "FavoritesLock_p.h"
#include "FileSystemView.h"
#include "StoredFavorites.h"
#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

enum class Holder { None, LiveWriter };
enum class Obstacle { MissingFolder, ReadOnlyFolder, OtherHolder };
enum class Age { Old, JustMade };

// Holds a lock file open as a live writer does until it has written its process id: on Unix
// with a flock on it, on Windows with a handle that shares the file for reading and writing
// but not for deletion, as every file Qt opens.
class LiveWriter
{
public:
    explicit LiveWriter(const QString &path)
    {
#ifdef Q_OS_UNIX
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        holding = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
#else
        file.setFileName(path);
        holding = file.open(QIODevice::ReadWrite);
#endif
    }
    ~LiveWriter()
    {
#ifdef Q_OS_UNIX
        if (fd >= 0)
            ::close(fd);
#endif
    }
    bool isHolding() const { return holding; }

private:
    bool holding = false;
#ifdef Q_OS_UNIX
    int fd = -1;
#else
    QFile file;
#endif
};

// The machine as QLockFile names it in a lock file; only a lock of this machine's can be
// found stale by its process id.
QString lockHostName()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("COMPUTERNAME");
#else
    return QSysInfo::machineHostName();
#endif
}

bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

Q_DECLARE_METATYPE(Holder)
Q_DECLARE_METATYPE(Age)
Q_DECLARE_METATYPE(Obstacle)

class tst_FavoritesLocks : public QObject
{
    Q_OBJECT

private slots:
    void onlyAbandonedEmptyLockIsRemoved_data();
    void onlyAbandonedEmptyLockIsRemoved();
    void abandonedLockFileIsTakenOver_data();
    void abandonedLockFileIsTakenOver();
    void lockThatCannotBeMadeIsUnavailable_data();
    void lockThatCannotBeMadeIsUnavailable();
};

void tst_FavoritesLocks::onlyAbandonedEmptyLockIsRemoved_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<Age>("age");
    QTest::addColumn<bool>("removed");

    for (const char *suffix : LockFiles::suffixes) {
        const QString name = QString::fromLatin1(suffix);
        QTest::addRow("%s, empty, abandoned", suffix) << name << QByteArray() << Holder::None << Age::Old << true;
        QTest::addRow("%s, empty, held by a live writer", suffix) << name << QByteArray() << Holder::LiveWriter << Age::Old
                                                                  << false;
        QTest::addRow("%s, naming its holder", suffix) << name << QByteArray("1\nhost\nmachine\n") << Holder::None
                                                       << Age::Old << false;
    }
#ifdef Q_OS_UNIX
    // A writer that created it may not have flocked it yet; on Windows it holds it from its creation.
    QTest::newRow(".lock, empty, just made") << QStringLiteral(".lock") << QByteArray() << Holder::None << Age::JustMade
                                             << false;
#endif
}

void tst_FavoritesLocks::onlyAbandonedEmptyLockIsRemoved()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, contents);
    QFETCH(Holder, holder);
    QFETCH(Age, age);
    QFETCH(bool, removed);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QByteArray stored("[General]\nNumber=0\n");
    QVERIFY(makeFile(file, stored));
    const QString lock = file + suffix;
    QVERIFY(makeFile(lock, contents));
    if (age == Age::Old)
        QVERIFY(setModified(lock, QDateTime::currentDateTime().addSecs(-2)));
    std::unique_ptr<LiveWriter> writer;
    if (holder == Holder::LiveWriter) {
        writer = std::make_unique<LiveWriter>(lock);
        QVERIFY(writer->isHolding());
    }

    LockFiles::removeAbandoned(file);
    QCOMPARE(QFileInfo::exists(lock), !removed);
    QCOMPARE(fileBytes(file), stored);
}

void tst_FavoritesLocks::abandonedLockFileIsTakenOver_data()
{
    QTest::addColumn<bool>("emptyLock");
    QTest::addColumn<bool>("emptyTakeoverLock");
    QTest::addColumn<bool>("nestedTakeoverLock"); // the takeover lock is a finished process's, beside an empty one of its own

    // QSettings writes under "<file>.lock" and QLockFile takes a stale one over under
    // "<file>.lock.rmlock", and a stale one of those under "<file>.lock.rmlock.rmlock": a
    // writer killed between creating one and writing its process id into it leaves it empty.
    QTest::newRow("empty") << true << false << false;
    QTest::newRow("of a finished process") << false << false << false;
    QTest::newRow("of a finished process, beside an empty takeover lock") << false << true << false;
    // QLockFile alone would wait until the empty nested one is 30 s old.
    QTest::newRow("of a finished process, beside an empty nested takeover lock") << false << false << true;
}

void tst_FavoritesLocks::abandonedLockFileIsTakenOver()
{
    QFETCH(bool, emptyLock);
    QFETCH(bool, emptyTakeoverLock);
    QFETCH(bool, nestedTakeoverLock);

    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"A", "B"}));
    const QString a = env.root() + QStringLiteral("/A");
    const QString b = env.root() + QStringLiteral("/B");
    const QString file = env.favoritesFile();
    const QString lock = file + QStringLiteral(".lock");
    QVERIFY(makeFile(file, favoritesFileText({a})));
    const qint64 finished = finishedProcessId();
    QVERIFY(finished > 0);
    const QByteArray holder = QByteArray::number(finished) + "\nfsv_favorites_adder\n"
        + lockHostName().toUtf8() + '\n';
    QVERIFY(makeFile(lock, emptyLock ? QByteArray() : holder));
    QVERIFY(!emptyTakeoverLock || makeFile(lock + QStringLiteral(".rmlock")));
    QVERIFY(!nestedTakeoverLock || makeFile(lock + QStringLiteral(".rmlock"), holder));
    QVERIFY(!nestedTakeoverLock || makeFile(lock + QStringLiteral(".rmlock.rmlock")));

    QElapsedTimer clock;
    clock.start();
    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        addFavorite(host, b);
    }
    QVERIFY2(clock.elapsed() < hangBoundMs, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QVERIFY(fileBytes(file).contains(settingsLineEnd + "Favorites2=" + QFile::encodeName(b) + settingsLineEnd));
    QCOMPARE(filesBeside(file), QStringList());
}

void tst_FavoritesLocks::lockThatCannotBeMadeIsUnavailable_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("unavailable");

    // A wait of 0 is a save's after a holder kept the lock through a whole wait.
    for (const int timeoutMs : {0, 50}) {
        QTest::addRow("folder missing, wait %d ms", timeoutMs) << Obstacle::MissingFolder << timeoutMs << true;
#ifndef Q_OS_WIN
        // Windows ignores the read-only attribute of a folder.
        QTest::addRow("read-only folder, wait %d ms", timeoutMs) << Obstacle::ReadOnlyFolder << timeoutMs << true;
#endif
    }
    QTest::newRow("held by another, no wait") << Obstacle::OtherHolder << 0 << false;
}

void tst_FavoritesLocks::lockThatCannotBeMadeIsUnavailable()
{
    QFETCH(Obstacle, obstacle);
    QFETCH(int, timeoutMs);
    QFETCH(bool, unavailable);
    if (obstacle == Obstacle::ReadOnlyFolder)
        FSV_RUN_WITH_FILE_PERMISSIONS();

    TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/folder");
    const QString file = folder + QStringLiteral("/Favorites.ini");
    std::unique_ptr<QLockFile> other;
    if (obstacle != Obstacle::MissingFolder)
        QVERIFY(QDir().mkpath(folder));
    const auto writable = qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    if (obstacle == Obstacle::ReadOnlyFolder)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    if (obstacle == Obstacle::OtherHolder) {
        other = std::make_unique<QLockFile>(file + QStringLiteral(".lock"));
        QVERIFY(other->tryLock(0));
    }

    const FavoritesLock lock(file, timeoutMs);
    QVERIFY(!lock.isHeld());
    QCOMPARE(lock.isUnavailable(), unavailable);
}

QTEST_MAIN(tst_FavoritesLocks)
#include "tst_favorites_locks.moc"
