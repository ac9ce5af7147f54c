// The library's own folder reader against QDir: for every folder and every form of its path,
// FolderListing::subfolders() must give the names, paths and order that QDir::entryInfoList()
// under the directory's defaults gives once the listing rule is applied.

#include "FolderListing.h"
#include "TestSupport.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <ftw.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// QDir itself, read as the panel's listing rule reads it.
QVector<ListedFolder> literalListing(const QString &path)
{
    QVector<ListedFolder> listed;
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::NoFilter, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir() && name != QLatin1String(".") && name != QLatin1String("..")
            && entry.suffix() != QLatin1String("lnk"))
            listed.append({name, entry.absoluteFilePath()});
    }
    return listed;
}

QStringList namesOf(const QVector<ListedFolder> &folders)
{
    QStringList names;
    for (const ListedFolder &folder : folders)
        names.append(folder.name);
    return names;
}

QStringList pathsOf(const QVector<ListedFolder> &folders)
{
    QStringList paths;
    for (const ListedFolder &folder : folders)
        paths.append(folder.path);
    return paths;
}

void compareListings(const QVector<ListedFolder> &actual, const QVector<ListedFolder> &expected)
{
    QCOMPARE(namesOf(actual), namesOf(expected));
    QCOMPARE(pathsOf(actual), pathsOf(expected));
}

// Raw bytes, so that names the locale cannot decode can be made.
bool makeNativeFolder(const QByteArray &path)
{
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

bool makeLinks(const QString &base, const QVector<QPair<QString, QString>> &links)
{
    for (const auto &link : links) {
        if (!QFile::link(link.second, QDir(base).filePath(link.first)))
            return false;
    }
    return true;
}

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

class tst_ListingEquivalence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameAsQDir_data();
    void sameAsQDir();
    void unreadableSameAsQDir_data();
    void unreadableSameAsQDir();

private:
    QString fixturePath(const QString &relative) const { return QDir(fixture.path()).filePath(relative); }
    bool makeMixed();
    bool makeLinked();
    bool makeEncodings();
    bool makeMany();

    QTemporaryDir fixture;
};

bool tst_ListingEquivalence::makeMixed()
{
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
        && makeFolders(fixturePath(QStringLiteral("cases")), {"Case", "case", "CASE", "other"})
        && makeFolders(fixturePath(QStringLiteral("unicode")),
                       {"Été", "été2", "École", "zèbre", "Zulu", "İstanbul", "istanbul2", "ς", "σ2",
                        "ẞ", "ß2", "Ω", "ω2", "Ǆ", "émoji😀", "中文", "Ꭰ", "Ärger", "apfel"})
        && makeFolders(fixturePath(QStringLiteral("unicodeCases")), {"Ǆ", "ǅ", "\u212Aelvin", "kelvin", "plain"})
        && makeFolders(fixturePath(QStringLiteral("....")), {"inside"});
}

bool tst_ListingEquivalence::makeLinked()
{
    const QString links = fixturePath(QStringLiteral("links"));
    const QString target = fixturePath(QStringLiteral("targets/folder"));
    return makeFolders(target, {"sub", "Other"})
        && makeFile(fixturePath(QStringLiteral("targets/file.txt")))
        && makeFolders(links, {"plain", "Dir.LNK"})
        && makeLinks(links, {{"toFolder", "../targets/folder"},
                             {"absolute", target},
                             {"chain", "toFolder"},
                             {"toFile", "../targets/file.txt"},
                             {"broken", "../targets/missing"},
                             {"loop", "loop"},
                             {"toFolder.lnk", "../targets/folder"},
                             {"ToFolder.Lnk", "../targets/folder"},
                             {".hiddenLink", "../targets/folder"}});
}

bool tst_ListingEquivalence::makeEncodings()
{
    const QByteArray encodings = QFile::encodeName(fixturePath(QStringLiteral("encodings"))) + '/';
    const QByteArrayList names = {
        "plain", "caf\xc3\xa9",
        "bad\xff", "lat\xe9", "surrogate\xed\xa0\x80", "overlong\xc0\xaf", "truncated\xe2\x82",
        "beyond\xf4\x90\x80\x80", "\xef\xbb\xbf" "bom", "noncharacter\xef\xbf\xbf", "smile\xf0\x9f\x98\x80",
    };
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
    QVERIFY(makeLinked());
    QVERIFY(makeEncodings());
    QVERIFY(makeMany());
}

void tst_ListingEquivalence::cleanupTestCase()
{
    removeTree(fixture.path());
}

void tst_ListingEquivalence::sameAsQDir_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for the fixture's absolute path
    QTest::addColumn<QByteArray>("codec"); // of the locale while listing; empty for the default

    const QByteArray keep;
    QTest::newRow("mixed case, files, hidden, fifo, socket, lnk suffixes") << "@/mixed" << keep;
    QTest::newRow("names equal but for case") << "@/cases" << keep;
    QTest::newRow("non-ASCII names, lower-case order") << "@/unicode" << keep;
    QTest::newRow("non-ASCII names equal but for case") << "@/unicodeCases" << keep;
    QTest::newRow("links to folders and files, broken links") << "@/links" << keep;
    QTest::newRow("names the locale cannot decode") << "@/encodings" << keep;
    QTest::newRow("names the locale cannot decode, Latin-1") << "@/encodings" << QByteArray("ISO-8859-1");
    QTest::newRow("non-ASCII names, Latin-1") << "@/unicode" << QByteArray("ISO-8859-1");
    QTest::newRow("300 folders among 300 files") << "@/many" << keep;
    QTest::newRow("trailing slash") << "@/mixed/" << keep;
    QTest::newRow("two trailing slashes") << "@/mixed//" << keep;
    QTest::newRow("double slash inside") << "@//mixed" << keep;
    QTest::newRow("dot segment") << "@/./mixed" << keep;
    QTest::newRow("dot-dot segment") << "@/links/../mixed" << keep;
    QTest::newRow("segment of dots only") << "@/..../inside/.." << keep;
    QTest::newRow("folder named with dots only") << "@/...." << keep;
    QTest::newRow("through a link") << "@/links/toFolder" << keep;
    QTest::newRow("relative") << "mixed" << keep;
    QTest::newRow("relative with dot") << "./mixed/" << keep;
    QTest::newRow("empty: the current folder") << "" << keep;
    QTest::newRow("dot: the current folder") << "." << keep;
    QTest::newRow("root") << "/" << keep;
    QTest::newRow("root, two slashes") << "//" << keep;
    QTest::newRow("missing folder") << "@/missing" << keep;
    QTest::newRow("a file") << "@/mixed/file.txt" << keep;
    QTest::newRow("a fifo") << "@/mixed/fifo" << keep;
    QTest::newRow("a broken link") << "@/links/broken" << keep;
}

void tst_ListingEquivalence::sameAsQDir()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, codec);

    const ScopedCurrentDir inFixture(fixture.path());
    QVERIFY(inFixture.isValid());
    path.replace(QLatin1Char('@'), fixture.path());
    QTextCodec *const saved = QTextCodec::codecForLocale();
    if (!codec.isEmpty())
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(codec));
    const auto restore = qScopeGuard([saved] { QTextCodec::setCodecForLocale(saved); });

    const QVector<ListedFolder> expected = literalListing(path);
    compareListings(FolderListing::subfolders(path), expected);
    compareListings(FolderListing::subfoldersFromQDir(path), expected);
}

void tst_ListingEquivalence::unreadableSameAsQDir_data()
{
    QTest::addColumn<int>("mode"); // of the folder "closed"
    QTest::addColumn<QString>("listed"); // relative to the fixture

    for (const int mode : {0, 0100, 0300, 0400}) {
        const QString modeText = QString::number(mode, 8).rightJustified(3, QLatin1Char('0'));
        QTest::addRow("mode %s, the folder", qPrintable(modeText)) << mode << "closed/closed";
        QTest::addRow("mode %s, its parent with a link into it", qPrintable(modeText)) << mode << "closed";
    }
}

void tst_ListingEquivalence::unreadableSameAsQDir()
{
    FSV_RUN_WITH_FILE_PERMISSIONS();
    QFETCH(int, mode);
    QFETCH(QString, listed);

    const QString parent = fixturePath(QStringLiteral("closed"));
    const QString closed = fixturePath(QStringLiteral("closed/closed"));
    QVERIFY(makeFolders(closed, {"inner/deeper", "Other"}));
    QVERIFY(makeFolders(parent, {"open"}));
    QVERIFY(makeLinks(parent, {{"intoClosed", "closed/inner"}, {"toClosed", "closed"}}));
    QVERIFY(makeLinks(closed, {{"outward", "../open"}}));
    const QByteArray closedName = QFile::encodeName(closed);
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

QTEST_GUILESS_MAIN(tst_ListingEquivalence)
#include "tst_listing_equivalence.moc"
