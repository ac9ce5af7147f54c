// SPDX-License-Identifier: BSD-3-Clause
// A favorite that could not be stored at once is stored when the obstacle goes, while the host
// runs: a file held open by another program, a read-only file or folder, a full disk, and a
// damaged file that cannot be rewritten as it stands. A load that could not read the file brings
// the stored favorites in once it can.

#include "FileSystemView.h"
#include "StoredFavorites.h"
#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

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

QTEST_MAIN(tst_FavoritesRetries)
#include "tst_favorites_retries.moc"
