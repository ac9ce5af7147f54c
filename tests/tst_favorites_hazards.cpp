// SPDX-License-Identifier: BSD-3-Clause
// The favorites file against other users and unlucky states of the machine: scratch folders
// that another user could swap, a favorites file that is a link to a document, a root host on
// a user's file, odd files at the lock names, favorites removed by hand, a burst of additions,
// a stopped lock holder, and a load that has nothing to change. Unix only: the fixtures are made
// with owners, modes, FIFOs, links, mounts, inotify and signals.

#include "FavoritesLock_p.h"
#include "FileSystemView.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidgetItem>

#include <atomic>
#include <memory>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t otherUser = 4242;
// A value that only QSettings writes: the save goes through its scratch copies.
const QString nonAsciiFavorite = QStringLiteral("/M\u00fcsik");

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

QStringList scratchFoldersIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("fsv-favorites-*")}, QDir::AllEntries | QDir::System);
}

// Swaps every new scratch folder in folder for a link to target, as soon as it appears, as
// another user who can write to folder would.
class ScratchSwapper
{
public:
    ScratchSwapper(const QString &folder, const QString &target)
        : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd < 0 || ::inotify_add_watch(fd, name(folder).constData(), IN_CREATE) < 0)
            return;
        watching = true;
        worker = std::thread([this, folder, target] { run(name(folder), name(target)); });
    }
    ~ScratchSwapper()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
        if (fd >= 0)
            ::close(fd);
    }
    bool isWatching() const { return watching; }
    int swaps() const { return swapped; }

private:
    void run(const QByteArray &folder, const QByteArray &target)
    {
        alignas(inotify_event) char buffer[4096];
        while (!stop) {
            pollfd wait = {fd, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0)
                continue;
            const ssize_t size = ::read(fd, buffer, sizeof buffer);
            for (ssize_t i = 0; i < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + i);
                const QByteArray entry = folder + '/' + event->name;
                if (event->len > 0 && qstrncmp(event->name, "fsv-favorites-", 14) == 0
                    && ::rename(entry.constData(), (entry + ".aside").constData()) == 0
                    && ::symlink(target.constData(), entry.constData()) == 0)
                    ++swapped;
                i += sizeof(inotify_event) + event->len;
            }
        }
    }

    int fd;
    bool watching = false;
    std::atomic<bool> stop{false};
    std::atomic<int> swapped{0};
    std::thread worker;
};

enum class Runtime { own, unowned, worldWritable, linkToOthersStickyFolder, fullTmpfs };

} // namespace

Q_DECLARE_METATYPE(Runtime)

class tst_FavoritesHazards : public QObject
{
    Q_OBJECT

private slots:
    void scratchIsOutOfOthersReach_data();
    void scratchIsOutOfOthersReach();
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

void tst_FavoritesHazards::scratchIsOutOfOthersReach_data()
{
    QTest::addColumn<Runtime>("runtime");
    QTest::addColumn<bool>("othersMayWrite"); // then another user swaps each scratch folder made there

    QTest::newRow("this user's, private") << Runtime::own << false;
    QTest::newRow("another user's") << Runtime::unowned << true;
    QTest::newRow("writable by all, not sticky") << Runtime::worldWritable << true;
    QTest::newRow("a link to another user's sticky folder") << Runtime::linkToOthersStickyFolder << true;
    QTest::newRow("this user's, full") << Runtime::fullTmpfs << false;
}

void tst_FavoritesHazards::scratchIsOutOfOthersReach()
{
    QFETCH(Runtime, runtime);
    QFETCH(bool, othersMayWrite);
    if (runtime != Runtime::own && ::geteuid() != 0)
        QSKIP("other users' folders and mounts need root");

    TestEnvironment env;
    const QString precious = env.root() + QStringLiteral("/precious");
    QVERIFY(makeFolders(precious, {"letters"}));
    QVERIFY(makeFile(precious + QStringLiteral("/letters/2019.txt"), "dear"));
    const QString shared = env.root() + QStringLiteral("/shared");
    QString folder = env.root() + QStringLiteral("/run");
    QVERIFY(QDir().mkpath(folder));
    auto unmount = qScopeGuard([&] { ::umount2(name(folder).constData(), MNT_DETACH); });
    switch (runtime) {
    case Runtime::own:
        QVERIFY(::chmod(name(folder).constData(), 0700) == 0);
        break;
    case Runtime::unowned:
        QVERIFY(::chmod(name(folder).constData(), 0700) == 0 && ::chown(name(folder).constData(), otherUser, otherUser) == 0);
        break;
    case Runtime::worldWritable:
        QVERIFY(::chmod(name(folder).constData(), 0777) == 0);
        break;
    case Runtime::linkToOthersStickyFolder:
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chmod(name(shared).constData(), 01777) == 0);
        QVERIFY(::chmod(name(folder).constData(), 01777) == 0 && ::chown(name(folder).constData(), otherUser, otherUser) == 0);
        QVERIFY(QFile::link(folder, shared + QStringLiteral("/run")));
        folder = shared + QStringLiteral("/run");
        break;
    case Runtime::fullTmpfs:
        if (::mount("tmpfs", name(folder).constData(), "tmpfs", 0, "size=4k,mode=0700") != 0)
            QSKIP("cannot mount a tmpfs here");
        QVERIFY(makeFile(folder + QStringLiteral("/filler"), QByteArray(4096, 'x')));
        break;
    }
    qputenv("XDG_RUNTIME_DIR", name(folder));
    std::unique_ptr<ScratchSwapper> swapper;
    if (othersMayWrite) {
        swapper = std::make_unique<ScratchSwapper>(folder, precious);
        QVERIFY(swapper->isWatching());
    }
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, "; kept\n" + favoritesFileText({nonAsciiFavorite})));

    {
        Panel panel;
        addFavorite(panel.host, env.root() + QStringLiteral("/B"));
        QCOMPARE(storedList(file), QStringList({nonAsciiFavorite, env.root() + QStringLiteral("/B")}));
    }
    QCOMPARE(QDir(precious).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"letters"}));
    QCOMPARE(fileBytes(precious + QStringLiteral("/letters/2019.txt")), QByteArray("dear"));
    QCOMPARE(swapper ? swapper->swaps() : 0, 0);
    QCOMPARE(scratchFoldersIn(folder), QStringList());
}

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

    for (const char *suffix : {".lock", ".lock.rmlock", ".favorites-lock"}) {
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
