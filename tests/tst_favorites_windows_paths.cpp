// SPDX-License-Identifier: BSD-3-Clause
// Favorites in the forms that Windows itself hands out: a shortcut (.lnk) to a folder, and a bare
// drive ("C:", what %SystemDrive% holds). The shortcuts are made through the shell's IShellLink,
// as Explorer makes them, not through Qt, which reads them.

#include "FileSystemView.h"
#include "ListingRule.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

namespace {

// How the shortcut records its target: by its path, or only by the shell's item ID list, as a
// shortcut dragged from Explorer does.
enum class Recorded { ByPath, ByIdList };

std::wstring nativeString(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

bool saveShortcut(IShellLinkW *link, const QString &file)
{
    IPersistFile *persist = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist))))
        return false;
    const bool saved = SUCCEEDED(persist->Save(nativeString(file).c_str(), TRUE));
    persist->Release();
    return saved;
}

bool recordTarget(IShellLinkW *link, const QString &target, Recorded recorded)
{
    const std::wstring native = nativeString(target);
    if (recorded == Recorded::ByPath)
        return SUCCEEDED(link->SetPath(native.c_str()));
    PIDLIST_ABSOLUTE ids = ILCreateFromPathW(native.c_str());
    if (!ids)
        return false;
    const bool set = SUCCEEDED(link->SetIDList(ids));
    ILFree(ids);
    return set;
}

// Writes the shortcut file that leads to target.
bool makeShortcut(const QString &file, const QString &target, Recorded recorded)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const auto uninitialize = qScopeGuard([com] {
        if (SUCCEEDED(com))
            CoUninitialize();
    });
    IShellLinkW *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link))))
        return false;
    const bool made = recordTarget(link, target, recorded) && saveShortcut(link, file);
    link->Release();
    return made && QFileInfo::exists(file);
}

QStringList listedPaths(const QString &folder)
{
    QStringList paths;
    for (const QFileInfo &entry : ListingRule::listedEntries(folder))
        paths.append(entry.absoluteFilePath());
    return paths;
}

// A panel wired to a host, with one favorite added.
struct Panel
{
    FileSystemView view;
    TestFileView host;

    explicit Panel(const QString &favorite)
    {
        view.BindingConnectionsWithWidget(&host);
        emit host.sglAddFavoritesItem(favorite);
    }
    QTreeWidgetItem *favorite() const { return favoritesSection(view)->child(0); }
};

void collapseAndExpand(QTreeWidgetItem *item)
{
    item->setExpanded(false);
    item->setExpanded(true);
}

} // namespace

Q_DECLARE_METATYPE(Recorded)

class tst_FavoritesWindowsPaths : public QObject
{
    Q_OBJECT

private slots:
    void shortcutListsItsTarget_data();
    void shortcutListsItsTarget();
    void shortcutToNoFolderListsNothing_data();
    void shortcutToNoFolderListsNothing();
    void folderNamedLikeAShortcutListsItself_data();
    void folderNamedLikeAShortcutListsItself();
    void bareDriveListsItsRoot_data();
    void bareDriveListsItsRoot();
};

void tst_FavoritesWindowsPaths::shortcutListsItsTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Recorded>("recorded");
    QTest::addColumn<bool>("nativeSeparators"); // the host gives the path with backslashes

    QTest::newRow("by path") << "ZuOrdner.lnk" << Recorded::ByPath << false;
    QTest::newRow("by ID list, as Explorer drags one") << "ZuOrdner.lnk" << Recorded::ByIdList << false;
    QTest::newRow("given with backslashes") << "ZuOrdner.lnk" << Recorded::ByIdList << true;
}

// The favorite stays the shortcut as given; below it stand the target's folders, under their own
// paths, so that they get their arrows and press to folders that exist.
void tst_FavoritesWindowsPaths::shortcutListsItsTarget()
{
    QFETCH(QString, name);
    QFETCH(Recorded, recorded);
    QFETCH(bool, nativeSeparators);
    TestEnvironment env;
    QVERIFY(env.isValid());
    const QString target = env.root() + QStringLiteral("/Ziel");
    QVERIFY(makeFolders(target, {"Kind/Enkel", "Leer"}));
    QVERIFY(makeFile(target + QStringLiteral("/datei.txt")));
    QString shortcut = env.root() + QLatin1Char('/') + name;
    QVERIFY(makeShortcut(shortcut, target, recorded));
    if (nativeSeparators)
        shortcut = QDir::toNativeSeparators(shortcut);

    Panel panel(shortcut);

    QTreeWidgetItem *favorite = panel.favorite();
    QCOMPARE(favorite->toolTip(0), shortcut);
    QCOMPARE(favorite->text(0), name);
    const QStringList targetFolders{target + QStringLiteral("/Kind"), target + QStringLiteral("/Leer")};
    QCOMPARE(childPaths(favorite), targetFolders);

    favorite->setExpanded(true);
    QTreeWidgetItem *child = childByText(favorite, QStringLiteral("Kind"));
    QVERIFY(child);
    QCOMPARE(childPaths(child), QStringList{target + QStringLiteral("/Kind/Enkel")});
    QVERIFY(pressItem(child));
    QCOMPARE(panel.host.opened, QStringList{target + QStringLiteral("/Kind")});

    // A refresh lists the favorite by its tool tip, the shortcut, and reads the target again.
    QVERIFY(makeFolders(target, {"Neu"}));
    collapseAndExpand(favoritesSection(panel.view));
    QCOMPARE(childPaths(favorite), QStringList(targetFolders) << target + QStringLiteral("/Neu"));
    QCOMPARE(favorite->toolTip(0), shortcut);
}

void tst_FavoritesWindowsPaths::shortcutToNoFolderListsNothing_data()
{
    QTest::addColumn<bool>("toFile"); // else to a folder removed afterwards

    QTest::newRow("to a file") << true;
    QTest::newRow("to a folder that is gone") << false;
}

void tst_FavoritesWindowsPaths::shortcutToNoFolderListsNothing()
{
    QFETCH(bool, toFile);
    TestEnvironment env;
    QVERIFY(env.isValid());
    const QString target = env.root() + (toFile ? QStringLiteral("/datei.txt") : QStringLiteral("/Weg"));
    QVERIFY(toFile ? makeFile(target) : makeFolders(target, {"Kind"}));
    const QString shortcut = env.root() + QStringLiteral("/Verweis.lnk");
    QVERIFY(makeShortcut(shortcut, target, Recorded::ByPath));
    if (!toFile)
        QVERIFY(QDir(target).removeRecursively());
    // The folder that holds the shortcut has a subfolder that must not turn up either.
    QVERIFY(makeFolders(env.root(), {"Nachbar"}));

    Panel panel(shortcut);

    QCOMPARE(panel.favorite()->toolTip(0), shortcut);
    QCOMPARE(panel.favorite()->childCount(), 0);
}

void tst_FavoritesWindowsPaths::folderNamedLikeAShortcutListsItself_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("x.lnk") << "Ordner.lnk";
    QTest::newRow("X.LNK") << "Ordner.LNK";
}

// A real folder with a shortcut's suffix, which Qt 5 takes for a shortcut that leads nowhere.
void tst_FavoritesWindowsPaths::folderNamedLikeAShortcutListsItself()
{
    QFETCH(QString, name);
    TestEnvironment env;
    QVERIFY(env.isValid());
    const QString folder = env.root() + QLatin1Char('/') + name;
    QVERIFY(makeFolders(folder, {"Kind/Enkel"}));

    Panel panel(folder);

    QTreeWidgetItem *favorite = panel.favorite();
    QCOMPARE(favorite->toolTip(0), folder);
    QCOMPARE(childPaths(favorite), QStringList{folder + QStringLiteral("/Kind")});
    favorite->setExpanded(true);
    QTreeWidgetItem *child = childByText(favorite, QStringLiteral("Kind"));
    QVERIFY(child);
    QCOMPARE(childPaths(child), QStringList{folder + QStringLiteral("/Kind/Enkel")});
    QVERIFY(pressItem(favorite));
    QCOMPARE(panel.host.opened, QStringList{folder});
}

void tst_FavoritesWindowsPaths::bareDriveListsItsRoot_data()
{
    QTest::addColumn<QString>("drive");

    QTest::newRow("C:") << "C:";
    QTest::newRow("c:") << "c:";
}

// Windows reads "C:" as the current folder on drive C:, which the favorite must not list.
void tst_FavoritesWindowsPaths::bareDriveListsItsRoot()
{
    QFETCH(QString, drive);
    TestEnvironment env;
    QVERIFY(env.isValid());
    if (!env.root().startsWith(drive, Qt::CaseInsensitive))
        QSKIP("The sandbox, where the current folder is moved to, is not on drive C:.");
    QVERIFY(makeFolders(env.root(), {"cwd/decoy"}));
    const ScopedCurrentDir cwd(env.root() + QStringLiteral("/cwd"));
    QVERIFY(cwd.isValid());
    const QStringList rootFolders = listedPaths(drive + QLatin1Char('/'));
    QVERIFY(!rootFolders.isEmpty());

    Panel panel(drive);

    QTreeWidgetItem *favorite = panel.favorite();
    QCOMPARE(favorite->toolTip(0), drive);
    QCOMPARE(favorite->text(0), drive);
    QCOMPARE(childPaths(favorite), rootFolders);
    collapseAndExpand(favoritesSection(panel.view));
    QCOMPARE(childPaths(favorite), rootFolders);
}

QTEST_MAIN(tst_FavoritesWindowsPaths)
#include "tst_favorites_windows_paths.moc"
