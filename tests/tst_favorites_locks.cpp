// The clean-up of abandoned settings lock files before a save: only an empty lock file that no
// live process holds goes; a live writer's and one that names its holder stay for QLockFile.

#include "FavoritesLocks_p.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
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

} // namespace

Q_DECLARE_METATYPE(Holder)

class tst_FavoritesLocks : public QObject
{
    Q_OBJECT

private slots:
    void onlyAbandonedEmptyLockIsRemoved_data();
    void onlyAbandonedEmptyLockIsRemoved();
};

void tst_FavoritesLocks::onlyAbandonedEmptyLockIsRemoved_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<bool>("removed");

    for (const char *suffix : FavoritesLocks::lockSuffixes) {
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

    FavoritesLocks::removeAbandoned(file);
    QCOMPARE(QFileInfo::exists(lock), !removed);
    QCOMPARE(fileBytes(file), stored);
}

QTEST_MAIN(tst_FavoritesLocks)
#include "tst_favorites_locks.moc"
