// SPDX-License-Identifier: BSD-3-Clause
// The favorites file where it does not behave: a full disk, something other than a regular
// file in its place, a huge file, a very long list, a relative XDG_CONFIG_HOME, and values that
// QSettings would deserialize with QDataStream.

#include "FileSystemView.h"
#include "GlobalClass.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidgetItem>

#include <sys/stat.h>

#ifdef Q_OS_UNIX
#include <sys/mount.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

// The size above which the panel must leave a file unread; the test for it builds a file two bytes
// larger.
constexpr qint64 readLimit = 16 * 1024 * 1024;

// Counts from 1: the prefix "/x" and a count of 3 give /x1, /x2 and /x3.
QStringList numbered(const QString &prefix, int count)
{
    QStringList paths;
    for (int n = 1; n <= count; ++n)
        paths.append(prefix + QString::number(n));
    return paths;
}

#ifdef Q_OS_UNIX
// Fills the file system that holds folder up to the last page or so: a write then gets part of
// its bytes onto the disk before it fails, which is how a file gets torn.
bool fillUpToPage(const QString &folder)
{
    constexpr int page = 4096;
    QFile filler(folder + QStringLiteral("/filler"));
    // Unbuffered, so that each write reaches the file system at once and its result shows when the
    // disk is full.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(page, 'x');
    // Ends at the first block that is written short or not at all.
    while (filler.write(block) == page) {
    }
    // Rounds down to whole pages and gives one back. A filler of 204900 bytes holds 50 full pages,
    // 204800 bytes, and is cut to 200704.
    return filler.resize(filler.size() / page * page - page);
}
#endif

// What a path is, after links and of itself: changes show that it was replaced or written.
struct Identity
{
    // The mode includes the file type, so a FIFO or a folder that gave way to a regular file
    // compares unequal, as does a link that was replaced by a file.
    bool operator==(const Identity &other) const
    {
        return isLink == other.isLink && target == other.target && mode == other.mode && size == other.size;
    }
    bool isLink = false;
    QString target;
    mode_t mode = 0;
    off_t size = 0;
};

Identity identityOf(const QString &path)
{
    Identity identity;
    const QFileInfo info(path);
    identity.isLink = info.isSymLink();
    identity.target = info.symLinkTarget();
    // stat() follows links, so mode and size describe the target, while the link fields above
    // describe the path itself. The zeroed struct gives a path that cannot be examined a mode and
    // size of 0.
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    identity.mode = status.st_mode;
    identity.size = status.st_size;
    return identity;
}

} // namespace

class tst_FavoritesFaults : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskLeavesFileAsItWas_data();
    void fullDiskLeavesFileAsItWas();
    void unusualFileIsNeitherReadNorReplaced_data();
    void unusualFileIsNeitherReadNorReplaced();
    void linkedFileIsWrittenThrough();
    void manyFavoritesLoad();
    void relativeConfigHomeIsIgnored_data();
    void relativeConfigHomeIsIgnored();
    void serializedVariantIsLeftOut_data();
    void serializedVariantIsLeftOut();
};

void tst_FavoritesFaults::fullDiskLeavesFileAsItWas_data()
{
    QTest::addColumn<bool>("duplicate"); // the file holds a duplicate, which loading drops
    QTest::addColumn<bool>("adding");

    QTest::newRow("at start") << false << false;
    // Dropping the duplicate makes the panel want to rewrite the file as soon as it loads it, here
    // on a full disk.
    QTest::newRow("at start, with a duplicate to drop") << true << false;
    QTest::newRow("while adding") << false << true;
}

void tst_FavoritesFaults::fullDiskLeavesFileAsItWas()
{
    QFETCH(bool, duplicate);
    QFETCH(bool, adding);

#ifndef Q_OS_UNIX
    Q_UNUSED(duplicate)
    Q_UNUSED(adding)
    QSKIP("A small file system is mounted with mount(2), which Windows does not have.");
#else
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QString folder = QFileInfo(file).absolutePath();
    // Mounted over the folder of the favorites file before anything is stored there. The small
    // size lets the filler use it up quickly.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("cannot mount a tmpfs here");
    // Set up right after the mount, so that an early return from a failed check unmounts as well.
    // It is declared after env and so runs before env is destroyed; MNT_DETACH makes it work even
    // while the mount is in use.
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH); });
    // Some 13 KiB, more than the page left free.
    const QStringList favorites = numbered(env.root() + QStringLiteral("/a-folder-with-a-longer-name-"), 95);
    {
        // As the panel writes it, so that loading it wants no rewrite.
        QVERIFY(makeFile(file, favoritesFileText(favorites)));
        const FileSystemView writer;
    }
    if (duplicate)
        QVERIFY(makeFile(file, favoritesFileText(favorites + QStringList(favorites.first()))));
    // Taken after the last write of the setup. The disk is filled only then, since the setup
    // itself needs the room.
    const QByteArray stored = fileBytes(file);
    QVERIFY(fillUpToPage(folder));

    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QString added = env.root() + QStringLiteral("/added");
    if (adding)
        addFavorite(host, added);
    // The panel shows the addition although it could not be stored. With a duplicate in the file
    // the tree shows 95 favorites and the file keeps its 96 entries.
    const QStringList shown = adding ? favorites + QStringList(added) : favorites;
    QCOMPARE(childPaths(favoritesSection(panel)), shown);
    // Byte for byte the same: neither shortened nor partly overwritten by the failed write.
    QCOMPARE(fileBytes(file), stored);
    // Hidden files are listed too, so a temporary file left behind by a failed write would show up
    // here.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"Favorites.ini", "filler"}));

    // With room again, the next addition writes the whole list.
    QVERIFY(QFile::remove(folder + QStringLiteral("/filler")));
    const QString later = env.root() + QStringLiteral("/later");
    addFavorite(host, later);
    // In the adding case this list includes the favorite whose write failed earlier, so the panel
    // has to write from its own list, not append to what the file holds.
    QCOMPARE(storedList(file), shown + QStringList(later));
#endif
}

void tst_FavoritesFaults::unusualFileIsNeitherReadNorReplaced_data()
{
    QTest::addColumn<QString>("kind");

#ifdef Q_OS_UNIX
    // FIFOs, device nodes and symbolic links are Unix's.
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a device node") << "device";
    QTest::newRow("link to a big file") << "big";
#endif
    QTest::newRow("file above the read limit") << "over limit";
    QTest::newRow("folder") << "folder";
}

void tst_FavoritesFaults::unusualFileIsNeitherReadNorReplaced()
{
    QFETCH(QString, kind);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QString a = env.root() + QStringLiteral("/A");
#ifdef Q_OS_UNIX
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading normally blocks until a writer comes, so a panel that simply
        // opened it would hang here.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        const QString node = env.root() + QStringLiteral("/null");
        if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here (needs root)");
        QVERIFY(makeLink(file, node));
    } else if (kind == QLatin1String("big")) {
        // The file begins with a valid list that holds A and is then extended with a hole. If the
        // panel read it, A would appear in the tree.
        QFile big(env.root() + QStringLiteral("/big"));
        // Sparse: 1.5 GiB that take no room.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.write(favoritesFileText({a})) > 0 && big.resize(Q_INT64_C(3) << 29));
        big.close();
        QVERIFY(makeLink(file, big.fileName()));
    }
#endif
    if (kind == QLatin1String("over limit")) {
        const QByteArray text = favoritesFileText({a});
        // The padding is the limit less the length of text, so the separator and the final newline
        // bring the file to two bytes above the limit. A valid entry for A comes first, as in the
        // big file.
        QVERIFY(makeFile(file, text + ';' + QByteArray(int(readLimit) - text.size(), 'x') + '\n'));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    }
    // Taken once the path is set up and before a panel exists, so that any later difference is the
    // panel's doing.
    const Identity before = identityOf(file);

    QElapsedTimer clock;
    clock.start();
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    // The favorites start out empty, even where the file begins with a valid list.
    QCOMPARE(childPaths(favoritesSection(panel)), QStringList());
    const QString b = env.root() + QStringLiteral("/B");
    addFavorite(host, b);
    // The panel goes on working without its file: the addition shows in the tree, and the
    // comparison below proves that it was not written over what is there.
    QCOMPARE(childPaths(favoritesSection(panel)), QStringList({b}));
    // For information only; no time limit is checked.
    qInfo("built and added one in %lld ms", clock.elapsed());
    QVERIFY(identityOf(file) == before);
}

void tst_FavoritesFaults::linkedFileIsWrittenThrough()
{
#ifdef Q_OS_WIN
    QSKIP("Symbolic links need a privilege on Windows; QFile::link makes a shortcut there.");
#endif
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"dotfiles", "A", "B"}));
    const QString a = env.root() + QStringLiteral("/A");
    const QString b = env.root() + QStringLiteral("/B");
    // The target lies in another folder than the link, so a file created beside the link could not
    // pass for it.
    const QString target = env.root() + QStringLiteral("/dotfiles/Favorites.ini");
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(target, favoritesFileText({a})));
    QVERIFY(makeLink(file, target));

    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        QCOMPARE(childPaths(favoritesSection(panel)), QStringList({a}));
        addFavorite(host, b);
    }
    // Saving by renaming a new file onto the path would have replaced the link with a regular file
    // and left the target with A alone.
    QCOMPARE(QFileInfo(file).symLinkTarget(), target);
    QCOMPARE(storedList(target), QStringList({a, b}));
}

void tst_FavoritesFaults::manyFavoritesLoad()
{
    constexpr int count = 30000;
    TestEnvironment env;
    const QString file = env.favoritesFile();
    // Missing folders: the time is the favorites' own, not the listing's.
    const QStringList favorites = numbered(env.root() + QStringLiteral("/missing"), count);
    QVERIFY(makeFile(file, favoritesFileText(favorites)));

    QElapsedTimer clock;
    clock.start();
    FileSystemView panel;
    // Read before the comparison below, whose walk over 30000 items would otherwise count as
    // loading time.
    const qint64 loadMs = clock.elapsed();
    QCOMPARE(childPaths(favoritesSection(panel)), favorites);

    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QString added = env.root() + QStringLiteral("/added");
    clock.restart();
    addFavorite(host, added);
    const qint64 addMs = clock.elapsed();
    // The count is checked apart from the entries, and then only the last entry is compared. The
    // times are reported, not limited, so a slow machine does not fail the test.
    QCOMPARE(storedNumber(file), count + 1);
    QCOMPARE(storedFavorites(file, count + 1).last(), added);
    qInfo("%d stored favorites: loaded in %lld ms, one more added in %lld ms", count, loadMs, addMs);
}

void tst_FavoritesFaults::relativeConfigHomeIsIgnored_data()
{
    QTest::addColumn<QByteArray>("configHome"); // "{root}" stands for the test's folder
    QTest::addColumn<QString>("expectedFolder"); // below the test's folder

    // A tilde is expanded by the shell, not by the file system, so this value is a relative path
    // like the next one. Both have to fall back to .config in the home folder.
    QTest::newRow("unexpanded ~") << QByteArray("~/.config") << "home/.config";
    QTest::newRow("relative") << QByteArray("config") << "home/.config";
    QTest::newRow("absolute") << QByteArray("{root}/xdg") << "xdg";
}

void tst_FavoritesFaults::relativeConfigHomeIsIgnored()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QString, expectedFolder);
#ifdef Q_OS_WIN
    QSKIP("Windows has no XDG_CONFIG_HOME: the configuration folder is the user's Local AppData.");
#endif

    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"elsewhere", "A"}));
    // A relative path would resolve against the current folder, so this empty one catches anything
    // written there by mistake.
    const ScopedCurrentDir inElsewhere(env.root() + QStringLiteral("/elsewhere"));
    QVERIFY(inElsewhere.isValid());
    // Set after env, whose own setting it replaces, and before the path is asked for or a panel is
    // built.
    qputenv("XDG_CONFIG_HOME", configHome.replace("{root}", QFile::encodeName(env.root())));

    const QString expected = env.root() + QLatin1Char('/') + expectedFolder + QStringLiteral("/FileSystemView/Favorites.ini");
    QCOMPARE(GlobalClass::GetConfigurePath(QStringLiteral("Favorites")), expected);
    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        addFavorite(host, env.root() + QStringLiteral("/A"));
    }
    QCOMPARE(storedNumber(expected), 1);
    // Taking the value literally would have left a folder named "config" or "~" here.
    QCOMPARE(QDir(env.root() + QStringLiteral("/elsewhere")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

void tst_FavoritesFaults::serializedVariantIsLeftOut_data()
{
    QTest::addColumn<QByteArray>("value"); // of Favorites1; "{root}" stands for the test's folder
    QTest::addColumn<QString>("favorite"); // what it loads as below the test's folder; none when left out

    // A QStringList claiming some 1.7 billion strings: Qt 5 reserves them all before reading any.
    const QByteArray corrupt("(\\0\\0\\0\\velid()");
    // This row and the next six spell the same beginning of a value in different ways. QSettings
    // drops quotes, resolves escapes and joins continued lines before it looks for "@Variant", so
    // a search of the raw text would miss most of them.
    QTest::newRow("corrupt list") << "@Variant" + corrupt << QString();
    QTest::newRow("quoted") << "\"@Variant" + corrupt + '"' << QString();
    QTest::newRow("quotes within") << "@Var\"\"iant" + corrupt << QString();
    // Hexadecimal 40 and octal 100 are both 64, the code of the at-sign.
    QTest::newRow("hex-escaped @") << "\\x40Variant" + corrupt << QString();
    QTest::newRow("octal-escaped @") << "\\100Variant" + corrupt << QString();
    QTest::newRow("unknown escape within") << "@\\qVariant" + corrupt << QString();
    QTest::newRow("continued line") << "@Vari\\\nant" + corrupt << QString();
    // One bad element spoils the whole key: the plain path before the comma is not loaded either.
    QTest::newRow("list element") << "{root}/a, @Variant" + corrupt << QString();
    QTest::newRow("date-time") << "@DateTime" + corrupt << QString();
    // The last two rows guard against rejecting too much: an ordinary escape is still decoded,
    // here to the letter U+00C4, and an at-sign that does not begin the value is part of a path.
    QTest::newRow("non-ASCII escape") << QByteArray("{root}/\\xc4rger") << QStringLiteral("/\u00c4rger");
    QTest::newRow("at-sign within") << QByteArray("{root}/@Variant(a)") << QStringLiteral("/@Variant(a)");
}

// Such a value is never the panel's: its key reads as missing, the rest loads, and the next
// write leaves it out.
void tst_FavoritesFaults::serializedVariantIsLeftOut()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, favorite);

    TestEnvironment env;
    const QString file = env.favoritesFile();
    const QString a = env.root() + QStringLiteral("/a");
    const QString b = env.root() + QStringLiteral("/b");
    // replace() changes value itself, so the search at the end of the test looks for the text that
    // was really in the file, not for the placeholder.
    const QByteArray line = "Favorites1=" + value.replace("{root}", QFile::encodeName(env.root())) + '\n';
    QVERIFY(makeFile(file, "[General]\nNumber=3\n" + line + "Favorites2=" + QFile::encodeName(a)
                               + "\nFavorites3=" + QFile::encodeName(b) + '\n'));

    FileSystemView panel;
    // Favorites1 comes first when it loads. When it is left out, the list starts with a: the gap
    // does not end the loading, although Number says 3.
    const QStringList loaded = (favorite.isEmpty() ? QStringList() : QStringList(env.root() + favorite)) + QStringList({a, b});
    QCOMPARE(childPaths(favoritesSection(panel)), loaded);

    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QString added = env.root() + QStringLiteral("/added");
    addFavorite(host, added);
    // The addition makes the panel write the whole list again, which is what removes the rejected
    // value from the file.
    QCOMPARE(storedList(file), loaded + QStringList(added));
    if (favorite.isEmpty())
        QVERIFY(!fileBytes(file).contains(value));
}

QTEST_MAIN(tst_FavoritesFaults)
#include "tst_favorites_faults.moc"
