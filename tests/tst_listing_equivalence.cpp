// SPDX-License-Identifier: BSD-3-Clause
// The library's shortcuts against the plain ways. For every folder and every form of its path,
// FolderListing::subfolders() must give the names, paths and order that QDir::entryInfoList()
// under the directory's defaults gives once the listing rule is applied; and the folder items
// copied from one blank item must hold what an item whose attributes are set one by one holds.

#include "FileNameCodec.h"
#include "FileSystemView.h"
#include "FolderListing_p.h"
#include "ItemKinds_p.h"
#include "ListingRule.h"
#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

#include <algorithm>

#include <fcntl.h>
#include <ftw.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>

using FolderListing::ListedFolder;

namespace {

// QDir itself, read as the panel's listing rule reads it.
QVector<ListedFolder> literalListing(const QString &path)
{
    // The expected side of the listing tests: order and membership come straight from
    // ListingRule::listedEntries(). Paths are absolute but symbolic links in them are not
    // resolved, so a folder reached through a link keeps the link's name.
    QVector<ListedFolder> listed;
    const QFileInfoList entries = ListingRule::listedEntries(path);
    for (const QFileInfo &entry : entries)
        listed.append({entry.absoluteFilePath()});
    return listed;
}

QStringList namesOf(const QVector<ListedFolder> &folders)
{
    QStringList names;
    for (const ListedFolder &folder : folders)
        names.append(folder.name());
    return names;
}

QStringList pathsOf(const QVector<ListedFolder> &folders)
{
    QStringList paths;
    for (const ListedFolder &folder : folders)
        paths.append(folder.path);
    return paths;
}

// QCOMPARE returns only from this helper, so a difference in the names skips the paths here, yet
// the calling test goes on to its next comparison. The names go first because they make the
// shorter failure message.
void compareListings(const QVector<ListedFolder> &actual, const QVector<ListedFolder> &expected)
{
    QCOMPARE(namesOf(actual), namesOf(expected));
    QCOMPARE(pathsOf(actual), pathsOf(expected));
}

// A listing with its links apart, each link that leads to a folder put back at its place by
// name, case aside; every link must be one.
QVector<ListedFolder> linksPutBack(QVector<ListedFolder> folders, const QVector<ListedFolder> &links)
{
    // Links that lead to a file, to nothing or to themselves fail isDir() and are dropped. An
    // entry that is no link at all replaces the whole result with one made-up path, which cannot
    // match the expected listing and so shows the culprit in the failure message.
    for (const ListedFolder &link : links) {
        if (!QFileInfo(link.path).isSymLink())
            return {{QStringLiteral("not a link: ") + link.path}};
        if (QFileInfo(link.path).isDir())
            folders.append(link);
    }
    // The sort must be stable: names equal in lower case keep the order they came in, folders
    // before links. With the folder plain and the links absolute, chain and toFolder, the result
    // is absolute, chain, plain, toFolder.
    std::stable_sort(folders.begin(), folders.end(), [](const ListedFolder &a, const ListedFolder &b) {
        return a.name().toLower() < b.name().toLower();
    });
    return folders;
}

// Raw bytes, so that names the locale cannot decode can be made.
bool makeNativeFolder(const QByteArray &path)
{
    // mkdir makes no parents and fails on a path that already exists, so callers must create the
    // outer folder first and each name once.
    return ::mkdir(path.constData(), 0755) == 0;
}

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// A bound socket leaves its file behind when closed.
bool makeSocket(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address = {};
    // The path must leave room for a closing NUL, which the zeroed structure already supplies
    // after the copied bytes. A temporary directory with a very long path makes this return false,
    // and the fixture then fails to build.
    if (size_t(native.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// Everything an item holds: its roles in the order they were set, with their values.
QByteArray serialized(const QTreeWidgetItem &item)
{
    // QTreeWidgetItem::write() covers the data of the item but neither its flags nor its type, so
    // callers compare those two separately.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    item.write(stream);
    return bytes;
}

// Called by nftw for each entry. With FTW_DEPTH a folder arrives as FTW_DP after its contents,
// when rmdir can succeed; with FTW_PHYS a link arrives as itself, so unlink takes the link and
// leaves its target. A non-zero result stops the walk.
int removeEntry(const char *path, const struct stat *, int type, FTW *)
{
    return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

// QDir's own removal skips the names it cannot decode.
void removeTree(const QString &path)
{
    ::nftw(QFile::encodeName(path).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

// The listing tests all follow one pattern: literalListing() gives the expected value, then both
// subfolders() and subfoldersFromQDir() are compared with it. They share one fixture tree, and a
// test that adds to it for a single row removes its additions through a scope guard.
class tst_ListingEquivalence : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them if it fails. A slot ending in _data
    // fills the table for the slot of the same name.
    void initTestCase();
    void cleanupTestCase();
    void sameAsQDir_data();
    void sameAsQDir();
    void pathWithNulSameAsQDir();
    void entriesBeyondPathLimitSameAsQDir();
    void unreadableSameAsQDir_data();
    void unreadableSameAsQDir();
    void folderItemsSameAsItemsMadeAttributeByAttribute();

private:
    QString fixturePath(const QString &relative) const { return QDir(fixture.path()).filePath(relative); }
    bool makeMixed();
    bool makeCases();
    bool makeLinked();
    bool makeEncodings();
    bool makeMany();

    QTemporaryDir fixture;
};

bool tst_ListingEquivalence::makeMixed()
{
    // Folders ending in .lnk in several spellings stand beside near misses such as lnk, a.lnk.d
    // and c.lnkx, and beside a plain file z.lnk. The fifo and the socket are entries that are
    // neither folders nor regular files. The chain stops at the first step that fails.
    const QString mixed = fixturePath(QStringLiteral("mixed"));
    return makeFolders(mixed, {"beta/sub", "Alpha", "gamma", "GAMMA2", "B1", "a2", "_under", "Y", "9",
                               "-dash", "~tilde", "with space", ".hidden/sub", "x.lnk", "x.LNK",
                               "y.Lnk", "lnk", "a.lnk.d", "c.lnkx"})
        && makeFile(QDir(mixed).filePath(QStringLiteral("file.txt")))
        && makeFile(QDir(mixed).filePath(QStringLiteral("Zfile")))
        && makeFile(QDir(mixed).filePath(QStringLiteral("z.lnk")))
        && makeFile(QDir(mixed).filePath(QStringLiteral(".hiddenfile")))
        && makeFifo(QDir(mixed).filePath(QStringLiteral("fifo")))
        && makeSocket(QDir(mixed).filePath(QStringLiteral("socket")))
        && makeFolders(fixturePath(QStringLiteral("....")), {"inside"});
}

// Letters whose lower case and case folding order differently (Cherokee, the dotted I, final
// sigma), and pairs equal but for case, in ASCII and beyond.
bool tst_ListingEquivalence::makeCases()
{
    // In the last group the names collide only after lowering: Ǆ and ǅ both become ǆ, and the
    // Kelvin sign becomes k, so its name equals kelvin. Their relative order is then decided by
    // something other than the lowered name.
    return makeFolders(fixturePath(QStringLiteral("cases")), {"Case", "case", "CASE", "other"})
        && makeFolders(fixturePath(QStringLiteral("unicode")),
                       {"Été", "été2", "École", "zèbre", "Zulu", "İstanbul", "istanbul2", "ς", "σ2",
                        "ẞ", "ß2", "Ω", "ω2", "Ǆ", "émoji😀", "中文", "Ꭰ", "Ärger", "apfel"})
        && makeFolders(fixturePath(QStringLiteral("unicodeCases")), {"Ǆ", "ǅ", "\u212Aelvin", "kelvin", "plain"});
}

bool tst_ListingEquivalence::makeLinked()
{
    // Each link is written as name=target. Relative targets are resolved from the links folder,
    // hence the leading "..". The link chain reaches the folder through a second link, and loop
    // points at itself, so following it fails.
    const QString links = fixturePath(QStringLiteral("links"));
    const QString target = fixturePath(QStringLiteral("targets/folder"));
    return makeFolders(target, {"sub", "Other"})
        && makeFile(fixturePath(QStringLiteral("targets/file.txt")))
        && makeFolders(links, {"plain", "Dir.LNK"})
        && makeLinks(links, {"toFolder=../targets/folder",
                             QStringLiteral("absolute=") + target,
                             "chain=toFolder",
                             "toFile=../targets/file.txt",
                             "broken=../targets/missing",
                             "loop=loop",
                             "toFolder.lnk=../targets/folder",
                             "ToFolder.Lnk=../targets/folder",
                             ".hiddenLink=../targets/folder"});
}

bool tst_ListingEquivalence::makeEncodings()
{
    const QByteArray encodings = QFile::encodeName(fixturePath(QStringLiteral("encodings"))) + '/';
    // The literal before "bom" is split because a hex escape takes in every hex digit that
    // follows, and b is one.
    const QByteArrayList names = {
        "plain", "caf\xc3\xa9",
        "bad\xff", "lat\xe9", "surrogate\xed\xa0\x80", "overlong\xc0\xaf", "truncated\xe2\x82",
        "beyond\xf4\x90\x80\x80", "\xef\xbb\xbf" "bom", "noncharacter\xef\xbf\xbf", "smile\xf0\x9f\x98\x80",
    };
    // The outer folder has to exist before the loop, since makeNativeFolder() creates a single
    // level.
    if (!makeNativeFolder(encodings))
        return false;
    for (const QByteArray &name : names) {
        if (!makeNativeFolder(encodings + name))
            return false;
    }
    return true;
}

bool tst_ListingEquivalence::makeMany()
{
    QStringList folders;
    // Every third name starts with a capital: Folder0, folder1, folder2, Folder3. An order that
    // minded case would put all the capitals first, so it would differ visibly from one that does
    // not.
    for (int i = 0; i < 300; ++i)
        folders.append(QStringLiteral("%1older%2").arg(QLatin1Char(i % 3 ? 'f' : 'F')).arg(i));
    if (!makeFolders(fixturePath(QStringLiteral("many")), folders))
        return false;
    for (int i = 0; i < 300; ++i) {
        if (!makeFile(fixturePath(QStringLiteral("many/file%1").arg(i))))
            return false;
    }
    return true;
}

void tst_ListingEquivalence::initTestCase()
{
    QVERIFY(fixture.isValid());
    QVERIFY(makeMixed());
    QVERIFY(makeCases());
    QVERIFY(makeLinked());
    QVERIFY(makeEncodings());
    QVERIFY(makeMany());
}

void tst_ListingEquivalence::cleanupTestCase()
{
    // This runs before the QTemporaryDir member is destroyed, while the tree still exists under
    // its path.
    removeTree(fixture.path());
}

void tst_ListingEquivalence::sameAsQDir_data()
{
    QTest::addColumn<QString>("path"); // "{fixture}" stands for the fixture's absolute path
    QTest::addColumn<QByteArray>("codec"); // of the locale while listing; empty for the default

    const QByteArray keep;
    QTest::newRow("mixed case, files, hidden, fifo, socket, lnk suffixes") << "{fixture}/mixed" << keep;
    QTest::newRow("names equal but for case") << "{fixture}/cases" << keep;
    QTest::newRow("non-ASCII names, lower-case order") << "{fixture}/unicode" << keep;
    QTest::newRow("non-ASCII names equal but for case") << "{fixture}/unicodeCases" << keep;
    QTest::newRow("links to folders and files, broken links") << "{fixture}/links" << keep;
    QTest::newRow("names the locale cannot decode") << "{fixture}/encodings" << keep;
    QTest::newRow("names the locale cannot decode, Latin-1") << "{fixture}/encodings" << QByteArray("ISO-8859-1");
    QTest::newRow("non-ASCII names, Latin-1") << "{fixture}/unicode" << QByteArray("ISO-8859-1");
    QTest::newRow("300 folders among 300 files") << "{fixture}/many" << keep;
    QTest::newRow("trailing slash") << "{fixture}/mixed/" << keep;
    QTest::newRow("two trailing slashes") << "{fixture}/mixed//" << keep;
    QTest::newRow("double slash inside") << "{fixture}//mixed" << keep;
    QTest::newRow("dot segment") << "{fixture}/./mixed" << keep;
    QTest::newRow("dot-dot segment") << "{fixture}/links/../mixed" << keep;
    // A segment of four dots is an ordinary name, not a step upwards. Only the last ".." may
    // cancel "inside", which leaves the folder "....".
    QTest::newRow("segment of dots only") << "{fixture}/..../inside/.." << keep;
    QTest::newRow("folder named with dots only") << "{fixture}/...." << keep;
    QTest::newRow("through a link") << "{fixture}/links/toFolder" << keep;
    // The relative and empty paths work only because sameAsQDir() first makes the fixture the
    // current folder.
    QTest::newRow("relative") << "mixed" << keep;
    QTest::newRow("relative with dot") << "./mixed/" << keep;
    QTest::newRow("empty: the current folder") << "" << keep;
    QTest::newRow("dot: the current folder") << "." << keep;
    // The root lists whatever the machine holds, so only agreement between the two ways can be
    // checked. It also covers joining a name to a path that already ends in a slash.
    QTest::newRow("root") << "/" << keep;
    QTest::newRow("root, two slashes") << "//" << keep;
    QTest::newRow("missing folder") << "{fixture}/missing" << keep;
    QTest::newRow("a file") << "{fixture}/mixed/file.txt" << keep;
    QTest::newRow("a fifo") << "{fixture}/mixed/fifo" << keep;
    QTest::newRow("a broken link") << "{fixture}/links/broken" << keep;
}

void tst_ListingEquivalence::sameAsQDir()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, codec);

    // Both scoped objects are named variables so that they last through every listing below. The
    // codec is set before the expected listing too, so both sides decode the names on disk in the
    // same way.
    const ScopedCurrentDir inFixture(fixture.path());
    QVERIFY(inFixture.isValid());
    path.replace(QLatin1String("{fixture}"), fixture.path());
    const ScopedFileNameCodec nameCodec(codec);
    if (!nameCodec.isAvailable())
        QSKIP(ScopedFileNameCodec::unavailableReason);

    const QVector<ListedFolder> expected = literalListing(path);
    compareListings(FolderListing::subfolders(path), expected);
    compareListings(FolderListing::subfoldersFromQDir(path), expected);
    // The same once the links apart are followed.
    QVector<ListedFolder> links;
    // Passing a vector as the third argument asks for the links apart. What comes back must give
    // the expected listing once linksPutBack() has followed and sorted them.
    const QVector<ListedFolder> folders = FolderListing::subfolders(path, nullptr, &links);
    compareListings(linksPutBack(folders, links), expected);
    // The vector is used again, so links from the first call must not mix with those of the
    // second.
    links.clear();
    const QVector<ListedFolder> fromQDir = FolderListing::subfoldersFromQDir(path, nullptr, &links);
    compareListings(linksPutBack(fromQDir, links), expected);
}

// The folder before the NUL character is read, and Qt refuses the path of each entry.
void tst_ListingEquivalence::pathWithNulSameAsQDir()
{
    const QString path = fixturePath(QStringLiteral("mixed")) + QChar::Null + QStringLiteral("/beta");
    // Qt warns for each entry whose information it refuses.
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    // The guard restores the logging rules even when a failed check leaves the test early, so
    // later tests keep their warnings.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });

    const QVector<ListedFolder> expected = literalListing(path);
    compareListings(FolderListing::subfolders(path), expected);
    compareListings(FolderListing::subfoldersFromQDir(path), expected);
}

// A folder whose path is just short enough to open, holding entries whose whole paths are
// too long for Qt to look at them: a link to a folder, and a folder.
void tst_ListingEquivalence::entriesBeyondPathLimitSameAsQDir()
{
    QString deep = fixturePath(QStringLiteral("long"));
    // With a PATH_MAX of 4096 this is 3896. Each pass adds a slash and up to 200 letters, below
    // the usual 255-byte limit on a name; from 3800 the last pass adds 1 + 95. The loop ends at
    // 3896, or at 3895 when only a slash would fit.
    const int folderLength = PATH_MAX - 200;
    while (deep.size() + 1 < folderLength)
        deep += QLatin1Char('/') + QString(qMin(200, folderLength - deep.size() - 1), QLatin1Char('d'));
    QVERIFY(makeFolders(deep, {"short"}));
    // The names come to 252 and 254 bytes, each allowed by itself. Behind a folder path of 3896
    // and a slash they make 4149 and 4151, past 4096, while "short" makes 3902 and still fits.
    const QByteArray longName(248, 'n');
    // The whole paths of the long entries are too long for calls that take a path, so the entries
    // are made and removed relative to this descriptor.
    const int fd = ::open(QFile::encodeName(deep).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    // Set before the entries are made, so a failed check below still cleans up. removeTree() hands
    // whole paths to unlink and rmdir, which would refuse these. The descriptor is closed last
    // because both removals need it.
    const auto remove = qScopeGuard([&] {
        ::unlinkat(fd, ("link" + longName).constData(), 0);
        ::unlinkat(fd, ("folder" + longName).constData(), AT_REMOVEDIR);
        ::close(fd);
    });
    // The target is relative to the folder that holds the link, so it leads to the folder "short"
    // made above.
    QCOMPARE(::symlinkat("short", fd, ("link" + longName).constData()), 0);
    QCOMPARE(::mkdirat(fd, ("folder" + longName).constData(), 0755), 0);

    const QVector<ListedFolder> expected = literalListing(deep);
    // Two empty listings would compare equal, so this makes sure that the deep folder was really
    // read.
    QVERIFY(namesOf(expected).contains(QStringLiteral("short")));
    compareListings(FolderListing::subfolders(deep), expected);
    compareListings(FolderListing::subfoldersFromQDir(deep), expected);
}

void tst_ListingEquivalence::unreadableSameAsQDir_data()
{
    QTest::addColumn<int>("mode"); // of the folder "closed"
    QTest::addColumn<QString>("listed"); // relative to the fixture

    // The modes give the owner nothing, search only, write and search, or read only. With read
    // only, the names can be read but the entries cannot be examined.
    for (const int mode : {0, 0100, 0300, 0400}) {
        // Octal text padded to three digits for the row name: 0 gives 000, and 0100, which is 64
        // in decimal, gives 100.
        const QString modeText = QString::number(mode, 8).rightJustified(3, QLatin1Char('0'));
        QTest::addRow("mode %s, the folder", qPrintable(modeText)) << mode << "closed/closed";
        QTest::addRow("mode %s, its parent with a link into it", qPrintable(modeText)) << mode << "closed";
    }
}

void tst_ListingEquivalence::unreadableSameAsQDir()
{
    // Permission bits do not hold root back, so the modes below mean something only for an
    // ordinary user.
    FSV_RUN_WITH_FILE_PERMISSIONS();
    QFETCH(int, mode);
    QFETCH(QString, listed);

    const QString parent = fixturePath(QStringLiteral("closed"));
    const QString closed = fixturePath(QStringLiteral("closed/closed"));
    QVERIFY(makeFolders(closed, {"inner/deeper", "Other"}));
    QVERIFY(makeFolders(parent, {"open"}));
    // The first link can be followed only with search permission on the closed folder; the second
    // leads to that folder itself and needs none there. All entries are made before the chmod,
    // after which the folder may refuse new ones.
    QVERIFY(makeLinks(parent, {"intoClosed=closed/inner", "toClosed=closed"}));
    QVERIFY(makeLinks(closed, {"outward=../open"}));
    const QByteArray closedName = QFile::encodeName(closed);
    // The permissions come back before the removal, because the walk has to read and empty the
    // folder. Each row builds the same tree afresh, so nothing may be left for the next one.
    const auto remove = qScopeGuard([&] {
        ::chmod(closedName.constData(), 0755);
        removeTree(parent);
    });
    QCOMPARE(::chmod(closedName.constData(), mode_t(mode)), 0);

    const QString path = fixturePath(listed);
    const QVector<ListedFolder> expected = literalListing(path);
    compareListings(FolderListing::subfolders(path), expected);
    compareListings(FolderListing::subfoldersFromQDir(path), expected);
}

void tst_ListingEquivalence::folderItemsSameAsItemsMadeAttributeByAttribute()
{
    TestEnvironment env;
    // The folders are made before the panel is constructed, so they are there for it to list.
    QVERIFY(makeFolders(env.desktopPath(), {"beta/inner", "Alpha/one", "Alpha/two", "gamma"}));
    const QIcon folderIcon(ItemKind::iconPath(ItemKind::folder));
    // With a null icon on both sides, the comparison below would prove nothing about icons.
    QVERIFY(!folderIcon.isNull());

    const FileSystemView panel;
    QList<const QTreeWidgetItem *> folderItems;
    const QTreeWidgetItem *desktop = desktopSection(panel);
    for (int i = 0; i < desktop->childCount(); ++i) {
        folderItems.append(desktop->child(i));
        for (int j = 0; j < desktop->child(i)->childCount(); ++j)
            folderItems.append(desktop->child(i)->child(j));
    }
    // Three folders on the desktop and three inside them: one and two in Alpha, inner in beta. The
    // fixed count keeps the loop below from passing over nothing.
    QCOMPARE(folderItems.size(), 6);
    for (const QTreeWidgetItem *item : qAsConst(folderItems)) {
        QTreeWidgetItem made(QTreeWidgetItem::Type);
        // Text and tooltip are taken from the item under test, so their wording is not checked
        // here. What is checked is the icon, that no other data is present, and that the roles
        // were set in this order: text, tooltip, icon.
        made.setText(0, item->text(0));
        made.setToolTip(0, item->toolTip(0));
        made.setIcon(0, folderIcon);
        QCOMPARE(serialized(*item), serialized(made));
        QCOMPARE(item->flags(), made.flags());
        QCOMPARE(item->type(), made.type());
    }
}

QTEST_MAIN(tst_ListingEquivalence)
#include "tst_listing_equivalence.moc"
