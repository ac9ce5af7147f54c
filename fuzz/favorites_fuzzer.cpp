// SPDX-License-Identifier: BSD-3-Clause
// libFuzzer target: each input becomes the favorites file of a new panel, whose host then adds
// one favorite. A broken invariant of the favorites list aborts, as a crash does.

#include "ArbitraryFavoritesFile.h"
#include "FakeHost.h"
#include "FileSystemView.h"
#include "GlobalClass.h"
#include "IniReaders.h"
#include "SandboxedHome.h"
#include "ScopedCurrentDir.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdint>

namespace {

// A private home with a tiny Desktop, and a working folder that relative favorites resolve in.
struct Sandbox
{
    QTemporaryDir dir;
    SandboxedHome home{dir.path()};
    QString workFolder;
    QString addedFolder;
    QString favoritesFile;
    qint64 inputs = 0;

    Sandbox()
    {
        const QDir root(dir.path());
        for (const char *folder : {"home/Desktop/d1", "work/A/a1", "work/B", "added"})
            root.mkpath(QLatin1String(folder));
        workFolder = root.filePath(QStringLiteral("work"));
        addedFolder = root.filePath(QStringLiteral("added"));
        favoritesFile = GlobalClass::GetConfigurePath(QStringLiteral("Favorites"));
    }
};

Sandbox &sandbox()
{
    static Sandbox instance;
    return instance;
}

void writeFavoritesFile(const QByteArray &contents)
{
    QFile file(sandbox().favoritesFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.flush())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    // QSettings reuses a parsed file while its size and modification time stay the same: give
    // every input a time of its own, lest one of the same size be read as its predecessor.
    file.setFileTime(QDateTime::fromSecsSinceEpoch(++sandbox().inputs), QFileDevice::FileModificationTime);
}

QStringList favoritePaths(const FileSystemView &panel)
{
    const auto *tree = panel.findChild<QTreeWidget *>(QStringLiteral("FileSystemTreeWidget"));
    const QTreeWidgetItem *section = tree->topLevelItem(0);
    QStringList paths;
    for (int i = 0; i < section->childCount(); ++i)
        paths.append(section->child(i)->toolTip(0));
    return paths;
}

void verifyLoaded(const QStringList &favorites, const QSet<QString> &stored)
{
    if (QSet<QString>(favorites.cbegin(), favorites.cend()).size() != favorites.size())
        qFatal("two favorites with equal paths");
    for (const QString &path : favorites) {
        if (!stored.contains(path))
            qFatal("favorite not from the file: %s", qPrintable(path));
    }
}

// The file holds exactly the list the panel shows: once it has loaded (read as the panel reads
// it, since a file that held the list exactly is left as it was), and once it has saved (a
// damaged file having been kept aside).
void verifyHeld(const StoredSettings &file, const QStringList &favorites)
{
    if (file.number() != favorites.size())
        qFatal("Number is not the count of favorites shown");
    if (file.favorites(favorites.size()) != favorites)
        qFatal("Favorites1 ... Favorites%d are not the favorites shown", int(favorites.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings about the odd paths of fuzzed files would drown libFuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    sandbox();
    // Qt gets arguments of its own: libFuzzer's options are no business of QApplication's.
    static int argc = 1;
    static char name[] = "favorites_fuzzer";
    static char *argv[] = {name, nullptr};
    static QApplication *application = new QApplication(argc, argv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray contents(reinterpret_cast<const char *>(data), int(size));
    writeFavoritesFile(contents);
    const QSet<QString> stored = ArbitraryFavoritesFile::storedValues(sandbox().favoritesFile);

    // The panel runs in the sandbox's working folder; libFuzzer's own relative paths need ours back.
    const ScopedCurrentDir inWorkFolder(sandbox().workFolder);
    FileSystemView panel;
    const QStringList loaded = favoritePaths(panel);
    verifyLoaded(loaded, stored);
    if (!loaded.isEmpty())
        verifyHeld(ArbitraryFavoritesFile::settingsOf(fileBytes(sandbox().favoritesFile)), loaded);
    else if (fileBytes(sandbox().favoritesFile) != contents)
        qFatal("the file was written with no favorite loaded");

    const QString read = IniOracle::readingsDiffer(contents);
    if (!read.isEmpty())
        qFatal("the codec and QSettings differ: %s", qPrintable(read));

    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QByteArray beforeAddition = fileBytes(sandbox().favoritesFile);
    addFavorite(host, sandbox().addedFolder);
    // The input may hold that path already: libFuzzer learns it from the comparisons it sees.
    const QStringList expected = loaded.contains(sandbox().addedFolder) ? loaded : loaded + QStringList(sandbox().addedFolder);
    if (favoritePaths(panel) != expected)
        qFatal("the added favorite was not appended");
    const QByteArray afterAddition = fileBytes(sandbox().favoritesFile);
    // The host's other lines are kept as they were, corrupt streamed values among them.
    verifyHeld(ArbitraryFavoritesFile::settingsOf(afterAddition), favoritePaths(panel));
    QDir folder = QFileInfo(sandbox().favoritesFile).dir();
    const QStringList aside = folder.entryList({QStringLiteral("Favorites.ini.damaged-*")});
    const QString written = IniOracle::rewriteDiffers(beforeAddition, afterAddition, expected,
                                                      !aside.isEmpty());
    if (!written.isEmpty())
        qFatal("the file written is wrong: %s", qPrintable(written));
    for (const QString &name : aside)
        folder.remove(name);
    return 0;
}
