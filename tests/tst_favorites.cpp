// SPDX-License-Identifier: BSD-3-Clause
#include "FileSystemView.h"
#include "StoredFavorites.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// Stands for the test's temporary folder in table entries.
const QLatin1String rootToken("{root}");

QString withRoot(QString text, const TestEnvironment &env)
{
    return text.replace(rootToken, env.root());
}

QStringList withRoot(QStringList texts, const TestEnvironment &env)
{
    return texts.replaceInStrings(rootToken, env.root());
}

QStringList underRoot(const QStringList &names, const TestEnvironment &env)
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(env.root() + QLatin1Char('/') + name);
    return paths;
}

// Every key of the file as "key=value", sorted.
QStringList iniEntries(const QString &path)
{
    const StoredSettings settings = storedSettings(path);
    QStringList entries;
    const QStringList keys = settings->allKeys();
    for (const QString &key : keys)
        entries.append(key + QLatin1Char('=') + settings->value(key).toString());
    entries.sort();
    return entries;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

void verifyListedBelow(const QTreeWidgetItem *section)
{
    for (int i = 0; i < section->childCount(); ++i) {
        const QTreeWidgetItem *favorite = section->child(i);
        QCOMPARE(childTexts(favorite), listedFolderNames(favorite->toolTip(0)));
    }
}

} // namespace

class tst_Favorites : public QObject
{
    Q_OBJECT

private slots:
    void loadsFavoritesFile_data();
    void loadsFavoritesFile();
    void additionsAreAppendedListedAndWritten();
    void writesNothingWithoutNewFavorite_data();
    void writesNothingWithoutNewFavorite();
    void variantsAreDistinctFavorites_data();
    void variantsAreDistinctFavorites();
    void pathRoundTripsExactly_data();
    void pathRoundTripsExactly();
    void handWrittenNonAsciiFileLoads_data();
    void handWrittenNonAsciiFileLoads();
    void fileFixedAtConstruction();
    void unwritableFileKeepsFavoriteInTree();
};

void tst_Favorites::loadsFavoritesFile_data()
{
    QTest::addColumn<QByteArray>("contents");   // null: no file
    QTest::addColumn<QStringList>("favorites"); // names below {root}, in tree order
    QTest::addColumn<QStringList>("storedAfter"); // the whole file once loaded; with no favorite loaded, it is untouched

    const QStringList untouched;
    QTest::newRow("no file") << QByteArray() << QStringList() << untouched;
    QTest::newRow("two favorites")
        << QByteArray("[General]\nNumber=2\nFavorites1={root}/A\nFavorites2={root}/B\n")
        << QStringList({"A", "B"})
        << QStringList({"Favorites1={root}/A", "Favorites2={root}/B", "Number=2"});
    QTest::newRow("stored duplicate dropped, stale key removed")
        << QByteArray("[General]\nNumber=3\nFavorites1={root}/A\nFavorites2={root}/A\nFavorites3={root}/B\n")
        << QStringList({"A", "B"})
        << QStringList({"Favorites1={root}/A", "Favorites2={root}/B", "Number=2"});
    QTest::newRow("keys above Number ignored")
        << QByteArray("[General]\nNumber=1\nFavorites1={root}/A\nFavorites2={root}/B\n")
        << QStringList({"A"})
        << QStringList({"Favorites1={root}/A", "Favorites2={root}/B", "Number=1"});
    QTest::newRow("ascending n, whatever the file's or the keys' text order")
        << QByteArray("[General]\nFavorites10={root}/B\nNumber=10\nFavorites9={root}/A\n")
        << QStringList({"A", "B"})
        << QStringList({"Favorites1={root}/A", "Favorites2={root}/B", "Number=2"});
    QTest::newRow("largest Number, few keys")
        << QByteArray("[General]\nNumber=2147483647\nFavorites1={root}/A\nFavorites2={root}/B\n"
                      "Favorites70000={root}/C\n")
        << QStringList({"A", "B", "C"})
        << QStringList({"Favorites1={root}/A", "Favorites2={root}/B", "Favorites3={root}/C", "Number=3"});
    QTest::newRow("missing key skipped")
        << QByteArray("[General]\nNumber=3\nFavorites1={root}/A\nFavorites3={root}/B\n")
        << QStringList({"A", "B"})
        << QStringList({"Favorites1={root}/A", "Favorites2={root}/B", "Number=2"});
    QTest::newRow("empty value skipped, not written back")
        << QByteArray("[General]\nNumber=2\nFavorites1=\nFavorites2={root}/A\n")
        << QStringList({"A"})
        << QStringList({"Favorites1={root}/A", "Number=1"});
    QTest::newRow("only empty or missing entries")
        << QByteArray("[General]\nNumber=3\nFavorites1=\nFavorites3=\"\"\n") << QStringList() << untouched;
#ifdef Q_OS_WIN
    // QSettings takes keys there without regard to case.
    QTest::newRow("keys in another case")
        << QByteArray("[General]\nNUMBER=1\nfavorites1={root}/A\n") << QStringList({"A"})
        << QStringList({"NUMBER=1", "favorites1={root}/A"});
    const QByteArray otherCase;
#else
    const QByteArray otherCase("favorites1={root}/A\n");
#endif
    QTest::newRow("look-alike keys")
        << QByteArray("[General]\nNumber=1\nFavorites01={root}/A\n" + otherCase + "Favorites+1={root}/A\n"
                      "Favorites0={root}/A\n[Other]\nFavorites1={root}/A\n")
        << QStringList() << untouched;
    QTest::newRow("Number not a number")
        << QByteArray("[General]\nNumber=two\nFavorites1={root}/A\n") << QStringList() << untouched;
    QTest::newRow("negative Number")
        << QByteArray("[General]\nNumber=-1\nFavorites1={root}/A\n") << QStringList() << untouched;
    QTest::newRow("no Number")
        << QByteArray("[General]\nFavorites1={root}/A\n") << QStringList() << untouched;
    QTest::newRow("garbage text")
        << QByteArray("Number two\n[General\nFavorites1 {root}/A\n==\n]]\n") << QStringList() << untouched;
    QTest::newRow("binary")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\0\x01", 20) << QStringList() << untouched;
}

void tst_Favorites::loadsFavoritesFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, favorites);
    QFETCH(QStringList, storedAfter);

    TestEnvironment env;
    QVERIFY(env.isValid());
    QVERIFY(makeFolders(env.root(), {"A/a1", "A/a2", "B/b1", "C"}));
    const QString file = env.favoritesFile();
    const QByteArray stored = contents.isNull()
        ? contents : QByteArray(contents).replace(rootToken.data(), QFile::encodeName(env.root()));
    if (!stored.isNull())
        QVERIFY(makeFile(file, stored));

    const FileSystemView panel;
    const QTreeWidgetItem *section = favoritesSection(panel);
    QCOMPARE(section->toolTip(0), SectionLabel::favorites);
    QCOMPARE(childPaths(section), underRoot(favorites, env));
    QCOMPARE(childTexts(section), favorites);
    verifyListedBelow(section);
    QCOMPARE(section->isExpanded(), !favorites.isEmpty());

    if (favorites.isEmpty()) {
        QCOMPARE(QFileInfo::exists(file), !stored.isNull());
        QCOMPARE(fileBytes(file), stored);
    } else {
        QCOMPARE(iniEntries(file), sorted(withRoot(storedAfter, env)));
    }
}

void tst_Favorites::additionsAreAppendedListedAndWritten()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"A/a1", "B/b1", "B/b2"}));
    const QString file = env.favoritesFile();
    const QString a = env.root() + QStringLiteral("/A");
    const QString b = env.root() + QStringLiteral("/B");
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QTreeWidgetItem *section = favoritesSection(panel);

    addFavorite(host, a);
    QVERIFY(section->isExpanded());
    QCOMPARE(childPaths(section), QStringList({a}));
    QCOMPARE(iniEntries(file), QStringList({"Favorites1=" + a, "Number=1"}));

    addFavorite(host, b);
    QCOMPARE(childPaths(section), QStringList({a, b}));
    QCOMPARE(childTexts(section), QStringList({"A", "B"}));
    QCOMPARE(childTexts(section->child(1)), QStringList({"b1", "b2"}));
    QCOMPARE(iniEntries(file), QStringList({"Favorites1=" + a, "Favorites2=" + b, "Number=2"}));
}

void tst_Favorites::writesNothingWithoutNewFavorite_data()
{
    QTest::addColumn<QStringList>("added");

    QTest::newRow("destruction only") << QStringList();
    QTest::newRow("duplicate") << QStringList({"{root}/A"});
    QTest::newRow("empty path") << QStringList({""});
    QTest::newRow("duplicate and empty path") << QStringList({"{root}/A", "", "{root}/A"});
}

void tst_Favorites::writesNothingWithoutNewFavorite()
{
    QFETCH(QStringList, added);

    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"A/a1"}));
    const QString a = env.root() + QStringLiteral("/A");
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({a})));
    auto panel = std::make_unique<FileSystemView>();
    TestFileView host;
    panel->BindingConnectionsWithWidget(&host);
    QTreeWidgetItem *section = favoritesSection(*panel);

    // Any rewrite by QSettings would drop the comment.
    const QByteArray handWritten = "; written by hand\n[General]\nNumber = 1\nFavorites1 = "
        + QFile::encodeName(a) + '\n';
    QVERIFY(makeFile(file, handWritten));
    QVERIFY(makeFolders(a, {"late"}));
    section->setExpanded(false);

    for (const QString &path : added)
        addFavorite(host, withRoot(path, env));
    QCOMPARE(childPaths(section), QStringList({a}));
    // Each call expands the section first, which lists the favorites' subfolders afresh.
    QCOMPARE(section->isExpanded(), !added.isEmpty());
    QCOMPARE(childTexts(section->child(0)).contains("late"), !added.isEmpty());

    panel.reset();
    QCOMPARE(fileBytes(file), handWritten);
}

void tst_Favorites::variantsAreDistinctFavorites_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondText");

    QTest::newRow("case") << "{root}/A" << "{root}/a" << "a";
    QTest::newRow("trailing slash") << "{root}/A" << "{root}/A/" << "A";
    QTest::newRow("trailing slashes") << "{root}/A" << "{root}/A//" << "A";
    QTest::newRow("doubled separator") << "{root}/A" << "{root}//A" << "A";
    QTest::newRow("dot segment") << "{root}/A" << "{root}/./A" << "A";
}

void tst_Favorites::variantsAreDistinctFavorites()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, secondText);

    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"A/a1"}));
    first = withRoot(first, env);
    second = withRoot(second, env);
    const QString file = env.favoritesFile();
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);

    addFavorite(host, first);
    addFavorite(host, second);
    const QStringList both({first, second});
    QCOMPARE(childPaths(favoritesSection(panel)), both);
    QCOMPARE(childTexts(favoritesSection(panel)), QStringList({"A", secondText}));
    QCOMPARE(iniEntries(file), QStringList({"Favorites1=" + first, "Favorites2=" + second, "Number=2"}));

    const FileSystemView reloaded;
    QCOMPARE(childPaths(favoritesSection(reloaded)), both);
    QCOMPARE(childTexts(favoritesSection(reloaded)), QStringList({"A", secondText}));
}

void tst_Favorites::pathRoundTripsExactly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");

    // A root has no last name: its label is the path itself.
    QTest::newRow("drive root") << "/" << "/";
    QTest::newRow("trailing slash") << "{root}/Projects/" << "Projects";
    QTest::newRow("comma") << "{root}/one, two" << "one, two";
    QTest::newRow("semicolon") << "{root}/semi;colon" << "semi;colon";
    QTest::newRow("equals") << "{root}/key=value" << "key=value";
    QTest::newRow("hash and brackets") << "{root}/#[General]" << "#[General]";
    QTest::newRow("non-ASCII") << "{root}/Äpfel ünd 日本語 ✓" << "Äpfel ünd 日本語 ✓";
#ifdef Q_OS_WIN
    // Windows names hold no quote or newline and lose trailing spaces; a backslash separates.
    QTest::newRow("percent") << "{root}/100%25" << "100%25";
    QTest::newRow("backslash separator") << "{root}\\native" << "native";
    QTest::newRow("spaces before") << "{root}/  padded" << "  padded";
#else
    QTest::newRow("quotes") << "{root}/\"double\" 'single'" << "\"double\" 'single'";
    QTest::newRow("backslashes") << "{root}/back\\slash\\\\twice\\" << "back\\slash\\\\twice\\";
    QTest::newRow("percent and newline") << "{root}/100%25\nnext" << "100%25\nnext";
    QTest::newRow("spaces around") << "{root}/  padded  " << "  padded  ";
#endif
    // Relative, so that the value itself starts with @ as QSettings' own markers do.
    QTest::newRow("leading @, variant marker") << "@Invalid()" << "@Invalid()";
    QTest::newRow("leading @, byte array marker") << "@ByteArray(x)" << "@ByteArray(x)";
}

void tst_Favorites::pathRoundTripsExactly()
{
    QFETCH(QString, path);
    QFETCH(QString, text);

    TestEnvironment env;
    const ScopedCurrentDir inRoot(env.root());
    QVERIFY(inRoot.isValid());
    path = withRoot(path, env);
    if (path != QLatin1String("/"))
        QVERIFY(makeFolders(QDir::currentPath(), {path + QStringLiteral("/inner")}));

    {
        FileSystemView panel;
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        addFavorite(host, path);
    }
    const FileSystemView reloaded;
    const QTreeWidgetItem *section = favoritesSection(reloaded);
    QCOMPARE(childPaths(section), QStringList({path}));
    QCOMPARE(childTexts(section), QStringList({text}));
    const QStringList expectedChildren = path == QLatin1String("/")
        ? listedFolderNames(path) : QStringList({"inner"});
    QCOMPARE(childTexts(section->child(0)), expectedChildren);
}

void tst_Favorites::handWrittenNonAsciiFileLoads_data()
{
    QTest::addColumn<QByteArray>("name"); // the folder's name as the file holds it
    QTest::addColumn<QString>("expected");

    QTest::newRow("UTF-8") << QByteArray("\xc3\x84pfel \xe6\x97\xa5\xe6\x9c\xac") << QStringLiteral("Äpfel 日本");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTest::newRow("Latin-1") << QByteArray("\xc4pfel \xfc") << QStringLiteral("Äpfel ü");
    QTest::newRow("Latin-1 that looks like UTF-8 but is not") << QByteArray("\xc3\x84\xff") << QStringLiteral("Ã\u0084ÿ");
#endif
}

void tst_Favorites::handWrittenNonAsciiFileLoads()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);

    TestEnvironment env;
    const QString folder = env.root() + QLatin1Char('/') + expected;
    QVERIFY(makeFolders(folder, {"inner"}));
    const QString file = env.favoritesFile();
    const QByteArray handWritten = "[General]\nNumber=1\nFavorites1=" + QFile::encodeName(env.root()) + '/' + name + '\n';
    QVERIFY(makeFile(file, handWritten));

    {
        FileSystemView panel;
        const QTreeWidgetItem *section = favoritesSection(panel);
        QCOMPARE(childPaths(section), QStringList({folder}));
        QCOMPARE(childTexts(section), QStringList({expected}));
        QCOMPARE(childTexts(section->child(0)), QStringList({"inner"}));
        // Loading leaves a file that differs only in its text form as it is.
        QCOMPARE(fileBytes(file), handWritten);
        TestFileView host;
        panel.BindingConnectionsWithWidget(&host);
        addFavorite(host, env.root() + QStringLiteral("/B"));
    }
    const QByteArray written = fileBytes(file);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Rewritten as the Qt 5 build always wrote it: in ASCII, with escapes.
    QVERIFY2(std::all_of(written.cbegin(), written.cend(), [](char c) { return uchar(c) < 0x80; }), written.constData());
#else
    // Qt 6 writes UTF-8 as it is.
    QVERIFY2(written.contains(expected.toUtf8()), written.constData());
#endif
    const FileSystemView reloaded;
    QCOMPARE(childPaths(favoritesSection(reloaded)), QStringList({folder, env.root() + QStringLiteral("/B")}));
}

void tst_Favorites::fileFixedAtConstruction()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"A", "elsewhere"}));
    const QString file = env.favoritesFile();
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);

    env.moveConfigHome(env.root() + QStringLiteral("/elsewhere"));
    QVERIFY(env.favoritesFile() != file);
    addFavorite(host, env.root() + QStringLiteral("/A"));
    QCOMPARE(iniEntries(file), QStringList({"Favorites1=" + env.root() + "/A", "Number=1"}));
    QVERIFY(!QFileInfo::exists(env.favoritesFile()));
}

void tst_Favorites::unwritableFileKeepsFavoriteInTree()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {"A", "B/b1", "C"}));
    const QString a = env.root() + QStringLiteral("/A");
    const QString b = env.root() + QStringLiteral("/B");
    const QString c = env.root() + QStringLiteral("/C");
    const QString file = env.favoritesFile();
    QVERIFY(makeFile(file, favoritesFileText({a})));
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QTreeWidgetItem *section = favoritesSection(panel);

    // Permissions do not stop root, but nothing can be created below a regular file: put
    // one where the file's folder was, and every write fails as on a read-only disk.
    const QString folder = QFileInfo(file).absolutePath();
    const QString savedFolder = folder + QStringLiteral(".saved");
    const QByteArray blocker("not a folder");
    QVERIFY(QDir().rename(folder, savedFolder));
    QVERIFY(makeFile(folder, blocker));

    addFavorite(host, b);
    QCOMPARE(childPaths(section), QStringList({a, b}));
    QCOMPARE(childTexts(section->child(1)), QStringList({"b1"}));
    QCOMPARE(fileBytes(folder), blocker);

    // Once writable again, the next addition writes the whole list the tree kept.
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(savedFolder, folder));
    addFavorite(host, c);
    QCOMPARE(iniEntries(file), QStringList({"Favorites1=" + a, "Favorites2=" + b, "Favorites3=" + c, "Number=3"}));
}

QTEST_MAIN(tst_Favorites)
#include "tst_favorites.moc"
