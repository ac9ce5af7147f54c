// SPDX-License-Identifier: BSD-3-Clause
// Abandoned settings lock files: the clean-up before a save removes only an empty lock file
// that no live process holds, leaving a live writer's and one that names its holder to
// QLockFile; and a panel takes over the locks that a finished writer left, within a bound.

#include "FavoritesAdder.h"
#include "FavoritesLock_p.h"
#include "FileSystemView.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

} // namespace

Q_DECLARE_METATYPE(Holder)

class tst_FavoritesLocks : public QObject
{
    Q_OBJECT

private slots:
    void onlyAbandonedEmptyLockIsRemoved_data();
    void onlyAbandonedEmptyLockIsRemoved();
    void abandonedLockFileIsTakenOver_data();
    void abandonedLockFileIsTakenOver();
};

void tst_FavoritesLocks::onlyAbandonedEmptyLockIsRemoved_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<bool>("removed");

    for (const char *suffix : SettingsLockFiles::suffixes) {
        const QString name = QString::fromLatin1(suffix);
        QTest::addRow("%s, empty, abandoned", suffix) << name << QByteArray() << Holder::None << true;
        QTest::addRow("%s, empty, held by a live writer", suffix) << name << QByteArray() << Holder::LiveWriter << false;
        QTest::addRow("%s, naming its holder", suffix) << name << QByteArray("1\nhost\nmachine\n") << Holder::None << false;
    }
}

void tst_FavoritesLocks::onlyAbandonedEmptyLockIsRemoved()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, contents);
    QFETCH(Holder, holder);
    QFETCH(bool, removed);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QByteArray stored("[General]\nNumber=0\n");
    QVERIFY(makeFile(file, stored));
    const QString lock = file + suffix;
    QVERIFY(makeFile(lock, contents));
    std::unique_ptr<LiveWriter> writer;
    if (holder == Holder::LiveWriter) {
        writer = std::make_unique<LiveWriter>(lock);
        QVERIFY(writer->isHolding());
    }

    SettingsLockFiles::removeAbandoned(file);
    QCOMPARE(QFileInfo::exists(lock), !removed);
    QCOMPARE(fileBytes(file), stored);
}

void tst_FavoritesLocks::abandonedLockFileIsTakenOver_data()
{
    QTest::addColumn<bool>("emptyLock");
    QTest::addColumn<bool>("emptyTakeoverLock");
    QTest::addColumn<bool>("nestedTakeoverLock"); // the takeover lock is a finished process's, beside an empty one of its own
    QTest::addColumn<QStringList>("leftBehind");

    // QSettings writes under "<file>.lock" and QLockFile takes a stale one over under
    // "<file>.lock.rmlock", and a stale one of those under "<file>.lock.rmlock.rmlock": a
    // writer killed between creating one and writing its process id into it leaves it empty.
    QTest::newRow("empty") << true << false << false << QStringList();
    QTest::newRow("of a finished process") << false << false << false << QStringList();
    QTest::newRow("of a finished process, beside an empty takeover lock") << false << true << false << QStringList();
    // QLockFile would wait until the empty one is 30 s old: only the bounded wait stands.
    QTest::newRow("of a finished process, beside an empty nested takeover lock")
        << false << false << true
        << QStringList({"Favorites.ini.lock", "Favorites.ini.lock.rmlock", "Favorites.ini.lock.rmlock.rmlock"});
}

void tst_FavoritesLocks::abandonedLockFileIsTakenOver()
{
    QFETCH(bool, emptyLock);
    QFETCH(bool, emptyTakeoverLock);
    QFETCH(bool, nestedTakeoverLock);
    QFETCH(QStringList, leftBehind);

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
    QCOMPARE(filesBeside(file), leftBehind);
}

QTEST_MAIN(tst_FavoritesLocks)
#include "tst_favorites_locks.moc"
