// SPDX-License-Identifier: BSD-3-Clause
#include "Fixture.h"

#include "GlobalClass.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int wideFolders = 1000;
constexpr int wideSubfolders = 20;
constexpr int wideFiles = 80;
constexpr int hugeFolders = 20000;
constexpr int vastFolders = 200000;
constexpr int deepFanOut = 20;
constexpr int broadFolders = 2000;
constexpr int broadSubfolders = 5;
constexpr int favoriteCount = 200;
constexpr int favoriteSubfolders = 20;

// POSIX calls, because the fixture holds 100,000 entries and Qt's would take a while.
bool makeFolder(const QByteArray &path)
{
    // Fails when the folder exists already or its parent does not, so parents have to be made
    // first.
    return ::mkdir(path.constData(), 0755) == 0;
}

bool makeEmptyFile(const QByteArray &path)
{
    // O_EXCL makes an existing file an error, so two entries with the same name cannot pass for
    // one.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

// Mixed case, so that the case-insensitive sort has work to do.
QByteArray entryName(const char *stem, int n)
{
    QByteArray name = stem + QByteArray::number(n);
    // Odd numbers get a capital: "sub" gives "sub0", "Sub1", "sub2". The number keeps names
    // distinct even where case is ignored.
    if (n % 2)
        name[0] = char(std::toupper(name.at(0)));
    return name;
}

bool makeFolderWith(const QByteArray &path, int folders, int files)
{
    if (!makeFolder(path))
        return false;
    for (int i = 0; i < folders; ++i) {
        if (!makeFolder(path + '/' + entryName("sub", i)))
            return false;
    }
    for (int i = 0; i < files; ++i) {
        if (!makeEmptyFile(path + '/' + entryName("file", i) + ".txt"))
            return false;
    }
    return true;
}

} // namespace

Fixture::Fixture()
    : sandbox(dir.filePath(QStringLiteral("sandbox")))
{
    if (!dir.isValid() || !sandbox.isValid())
        return;
    const QDir root(dir.path());

    const QByteArray wideRoot = QFile::encodeName(wide());
    const QByteArray hugeRoot = QFile::encodeName(huge());
    const QByteArray vastRoot = QFile::encodeName(vast());
    const QByteArray broadRoot = QFile::encodeName(broad());
    valid = makeFolder(wideRoot) && makeFolder(hugeRoot) && makeFolder(vastRoot) && makeFolder(broadRoot)
        && root.mkpath(QStringLiteral("E")) && root.mkpath(QStringLiteral("Favorites"));
    for (int i = 0; valid && i < wideFolders; ++i)
        valid = makeFolderWith(wideRoot + '/' + entryName("folder", i), wideSubfolders, wideFiles);
    for (int i = 0; valid && i < hugeFolders; ++i)
        valid = makeFolder(hugeRoot + '/' + entryName("empty", i));
    for (int i = 0; valid && i < vastFolders; ++i)
        valid = makeFolder(vastRoot + '/' + entryName("empty", i));
    for (int i = 0; valid && i < broadFolders; ++i)
        valid = makeFolderWith(broadRoot + '/' + entryName("folder", i), broadSubfolders, 0);
    valid = valid && makeDeep() && makeFavorites() && makeConfig(DesktopIsWide, wide())
        && makeConfig(StoredFavorites, emptyDesktop()) && makeConfig(NoFavorites, emptyDesktop())
        && makeConfig(DesktopIsHuge, huge()) && makeConfig(DesktopIsVast, vast())
        && makeConfig(DesktopIsDeep, deep()) && makeConfig(DesktopIsBroad, broad());
}

void Fixture::use(Config config) const
{
    SandboxedHome::moveConfigHome(configHome(config));
}

void Fixture::forgetFavorites() const
{
    // Switched first, because GetConfigurePath follows the environment at the time of the call;
    // the other order could delete the favorites of StoredFavorites. NoFavorites stays in use
    // afterwards.
    use(NoFavorites);
    QFile::remove(GlobalClass::GetConfigurePath(QStringLiteral("Favorites")));
}

QString Fixture::favoritesFile(Config config) const
{
    use(config);
    return GlobalClass::GetConfigurePath(QStringLiteral("Favorites"));
}

QString Fixture::configHome(Config config) const
{
    return path(QStringLiteral("config%1").arg(int(config)));
}

bool Fixture::makeConfig(Config config, const QString &desktop)
{
    QFile userDirs(QDir(configHome(config)).filePath(QStringLiteral("user-dirs.dirs")));
    if (!QDir().mkpath(configHome(config)) || !userDirs.open(QIODevice::WriteOnly))
        return false;
    // QStandardPaths takes the desktop folder from this file in the configuration home, which is
    // how each configuration gets its own desktop.
    userDirs.write("XDG_DESKTOP_DIR=\"" + QFile::encodeName(desktop) + "\"\n");
    if (config != StoredFavorites)
        return true;

    // The store's path depends on the configuration in use, so the switch precedes it. It is not
    // undone, so call use() before relying on a particular configuration.
    use(config);
    QSettings store(GlobalClass::GetConfigurePath(QStringLiteral("Favorites")), QSettings::IniFormat);
    store.setValue(QStringLiteral("Number"), favoriteFolders.size());
    // Keys count from 1 while the list counts from 0: 200 folders become Favorites1 to
    // Favorites200, with Number at 200.
    for (int i = 0; i < favoriteFolders.size(); ++i)
        store.setValue(QStringLiteral("Favorites%1").arg(i + 1), favoriteFolders.at(i));
    // Writes the file now, so that status() reports a failed write as well.
    store.sync();
    return store.status() == QSettings::NoError;
}

// Three levels of deepFanOut folders below T.
bool Fixture::makeDeep()
{
    const QByteArray top = QFile::encodeName(deep());
    if (!makeFolder(top))
        return false;
    for (int i = 0; i < deepFanOut; ++i) {
        const QByteArray level1 = top + '/' + entryName("level", i);
        if (!makeFolder(level1))
            return false;
        for (int j = 0; j < deepFanOut; ++j) {
            if (!makeFolderWith(level1 + '/' + entryName("level", j), deepFanOut, 0))
                return false;
        }
    }
    return true;
}

bool Fixture::makeFavorites()
{
    for (int i = 0; i < favoriteCount; ++i) {
        const QString folder = path(QStringLiteral("Favorites/") + QString::fromLatin1(entryName("favorite", i)));
        if (!makeFolderWith(QFile::encodeName(folder), favoriteSubfolders, 0))
            return false;
        // Only a folder that was fully made is recorded, in creation order, which becomes the
        // stored order.
        favoriteFolders.append(folder);
    }
    return true;
}
