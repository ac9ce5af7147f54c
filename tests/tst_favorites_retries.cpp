// SPDX-License-Identifier: BSD-3-Clause
// The favorites file where it cannot be written, for a while or for good. A favorite that could
// not be stored at once is stored when the obstacle goes, while the host runs: a file held open by
// another program, a read-only file or folder, a full disk, and a damaged file that cannot be
// rewritten as it stands. A load that could not read the file brings the stored favorites in once
// it can. A read-only location leaves the file as it was, while the panel lists what the host
// added; that is left beside the file at the quit and stored by the next start.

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

#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Comfortably above the panel's interval between two tries.
constexpr int retryBoundMs = 15000;

// Something that keeps the favorites file from being written (or read) until it is let go.
class Obstacle
{
public:
    virtual ~Obstacle() = default;
    virtual bool isInPlace() const = 0;
    virtual void letGo() = 0;
};

#ifdef Q_OS_WIN
// Another program that has the file open without sharing deletion (a backup or sync tool, an
// editor), or without sharing anything.
class OpenHandle : public Obstacle
{
public:
    OpenHandle(const QString &path, DWORD share)
        : handle(::CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                               GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~OpenHandle() override { letGo(); }
    bool isInPlace() const override { return handle != INVALID_HANDLE_VALUE; }
    void letGo() override
    {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle;
};

class ReadOnlyAttribute : public Obstacle
{
public:
    explicit ReadOnlyAttribute(const QString &path)
        : name(QDir::toNativeSeparators(path))
        , set(::SetFileAttributesW(native(), FILE_ATTRIBUTE_READONLY))
    {
    }
    ~ReadOnlyAttribute() override { letGo(); }
    bool isInPlace() const override { return set; }
    void letGo() override { ::SetFileAttributesW(native(), FILE_ATTRIBUTE_NORMAL); }

private:
    const wchar_t *native() const { return reinterpret_cast<const wchar_t *>(name.utf16()); }
    QString name;
    bool set;
};
#else
// Permission bits that keep this user out, until they are given back.
class Mode : public Obstacle
{
public:
    Mode(const QString &path, mode_t mode, mode_t restoredMode)
        : name(QFile::encodeName(path))
        , restored(restoredMode)
        , set(::chmod(name.constData(), mode) == 0)
    {
    }
    ~Mode() override { letGo(); }
    bool isInPlace() const override { return set; }
    void letGo() override { ::chmod(name.constData(), restored); }

private:
    QByteArray name;
    mode_t restored;
    bool set;
};
#endif

// Puts an obstacle in the way of the favorites file, which exists.
using ObstacleMaker = std::unique_ptr<Obstacle> (*)(const QString &file);

#ifdef Q_OS_WIN
std::unique_ptr<Obstacle> heldWithoutDeleteSharing(const QString &file)
{
    return std::make_unique<OpenHandle>(file, FILE_SHARE_READ | FILE_SHARE_WRITE);
}

std::unique_ptr<Obstacle> heldExclusively(const QString &file)
{
    return std::make_unique<OpenHandle>(file, 0);
}

std::unique_ptr<Obstacle> readOnly(const QString &file)
{
    return std::make_unique<ReadOnlyAttribute>(file);
}
#else
std::unique_ptr<Obstacle> readOnly(const QString &file)
{
    return std::make_unique<Mode>(QFileInfo(file).path(), 0555, 0755);
}

std::unique_ptr<Obstacle> unreadable(const QString &file)
{
    return std::make_unique<Mode>(file, 0, 0644);
}
#endif

// The favorites file holds /A and something keeps it from being written, or read when
// unreadAtStart, until letGo(): the host's addition of /B is shown at once and stored then.
void verifyStoredOnceLetGo(const QString &file, bool unreadAtStart, const std::function<void()> &letGo)
{
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QStringList loaded = childPaths(favoritesSection(panel));
    QCOMPARE(loaded, unreadAtStart ? QStringList() : QStringList({"/A"}));
    addFavorite(host, QStringLiteral("/B"));
    QCOMPARE(childPaths(favoritesSection(panel)), loaded + QStringList({"/B"}));
    if (!unreadAtStart)
        QCOMPARE(storedList(file), QStringList({"/A"}));

    letGo();
    // A file that could not be read was not taken for an empty list: /A is still there.
    QTRY_COMPARE_WITH_TIMEOUT(storedList(file), QStringList({"/A", "/B"}), retryBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(childPaths(favoritesSection(panel)), QStringList({"/A", "/B"}), retryBoundMs);
}

} // namespace

Q_DECLARE_METATYPE(ObstacleMaker)

class tst_FavoritesRetries : public QObject
{
    Q_OBJECT

private slots:
    void storedOnceTheObstacleGoes_data();
    void storedOnceTheObstacleGoes();
#ifndef Q_OS_WIN
    void storedOnceTheDiskHasRoom();
#endif
    void damagedFileIsKeptAsideAndTheListStored();
#ifdef Q_OS_WIN
    void heldFileAtQuitIsStoredAtTheNextStart();
#endif
    void readOnlyLocationLeavesFileAsItWas_data();
    void readOnlyLocationLeavesFileAsItWas();
    void removedAndAddedAgainWhileReadOnlyStays();
};

void tst_FavoritesRetries::storedOnceTheObstacleGoes_data()
{
    QTest::addColumn<ObstacleMaker>("obstacle");
    QTest::addColumn<bool>("unreadAtStart");

#ifdef Q_OS_WIN
    QTest::newRow("held open without delete sharing") << &heldWithoutDeleteSharing << false;
    QTest::newRow("held exclusively at start") << &heldExclusively << true;
#else
    QTest::newRow("unreadable at start") << &unreadable << true;
#endif
    QTest::newRow("read-only") << &readOnly << false;
}

void tst_FavoritesRetries::storedOnceTheObstacleGoes()
{
    QFETCH(ObstacleMaker, obstacle);
    QFETCH(bool, unreadAtStart);
    FSV_RUN_WITH_FILE_PERMISSIONS();
    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({"/A"})));
    const std::unique_ptr<Obstacle> inTheWay = obstacle(file);
    QVERIFY(inTheWay->isInPlace());
    verifyStoredOnceLetGo(file, unreadAtStart, [&] { inTheWay->letGo(); });
}

#ifndef Q_OS_WIN
// A file system of its own, filled up, under the favorites' folder.
void tst_FavoritesRetries::storedOnceTheDiskHasRoom()
{
    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QString folder = QFileInfo(file).path();
    QVERIFY(QDir().mkpath(folder));
    if (::geteuid() != 0 || ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("mounting a small file system needs root");
    auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH); });
    QVERIFY(makeFile(file, favoritesFileText({"/A"})));
    const QString filler = folder + QStringLiteral("/filler");
    QFile fill(filler);
    QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (fill.write(QByteArray(4096, 'x')) > 0) {
    }
    fill.close();
    verifyStoredOnceLetGo(file, false, [&] { QVERIFY(QFile::remove(filler)); });
}
#endif

// The bytes of a file that QSettings reads with errors and cannot rewrite so that it reads
// back whole (it is also a seed of the fuzz corpus).
void tst_FavoritesRetries::damagedFileIsKeptAsideAndTheListStored()
{
    TestEnvironment env;
    QFile seed(QStringLiteral(FAVORITES_CORPUS_DIR "/bom-and-damaged-lines-not-rewritable.bin"));
    QVERIFY(seed.open(QIODevice::ReadOnly));
    const QByteArray damaged = seed.readAll();
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, damaged));
    QStringList shown;
    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        addFavorite(host, QStringLiteral("/B"));
        shown = childPaths(favoritesSection(panel));
    }
    QCOMPARE(shown.last(), QStringLiteral("/B"));
    QCOMPARE(storedList(file), shown);
    const QDir folder = QFileInfo(file).dir();
    const QStringList aside = folder.entryList({QStringLiteral("Favorites.ini.damaged-*")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileBytes(folder.filePath(aside.first())), damaged);
}

#ifdef Q_OS_WIN
// A backup or sync tool that holds the file past the host's quit: what the host added is stored
// by the next start.
void tst_FavoritesRetries::heldFileAtQuitIsStoredAtTheNextStart()
{
    TestEnvironment env;
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({"/A"})));
    OpenHandle holder(file, FILE_SHARE_READ | FILE_SHARE_WRITE);
    QVERIFY(holder.isInPlace());
    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        addFavorite(host, QStringLiteral("/B"));
        QCOMPARE(childPaths(favoritesSection(panel)), QStringList({"/A", "/B"}));
    }
    QCOMPARE(storedList(file), QStringList({"/A"}));
    holder.letGo();
    const FileSystemView next;
    QCOMPARE(childPaths(favoritesSection(next)), QStringList({"/A", "/B"}));
    QCOMPARE(storedList(file), QStringList({"/A", "/B"}));
    QCOMPARE(filesBeside(file), QStringList());
}
#endif

void tst_FavoritesRetries::readOnlyLocationLeavesFileAsItWas_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("folderWritable");

    QTest::newRow("read-only file") << true << false << true;
    // Windows has no write permission on folders: its read-only attribute on one is ignored.
#ifndef Q_OS_WIN
    QTest::newRow("folder without write permission") << true << true << false;
    QTest::newRow("read-only file in a folder without write permission") << true << false << false;
    QTest::newRow("no file, folder without write permission") << false << true << false;
#endif
}

void tst_FavoritesRetries::readOnlyLocationLeavesFileAsItWas()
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
void tst_FavoritesRetries::removedAndAddedAgainWhileReadOnlyStays()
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

QTEST_MAIN(tst_FavoritesRetries)
#include "tst_favorites_retries.moc"
