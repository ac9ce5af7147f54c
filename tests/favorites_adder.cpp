// SPDX-License-Identifier: BSD-3-Clause
// Helper of the favorites tests: builds a panel whose favorites file lies in the given config
// folder, prints "loaded <n>" with the number of favorites it loaded, and then adds the
// favorites <prefix><n+1>, <prefix><n+2>, ... through the host's signal, printing "added <path>"
// once each is written: <count> of them, after which it prints "section" and the section's
// paths one a line, or until it is killed. An addition that took longer than the panel waits for
// the favorites file's lock, or that is not in the file yet (the panel took the lock's holder for
// stuck and retries later), is followed by "slow <ms>": a kill may then cost it.
// Between additions it pauses a little, as a user between two of them does, so that the panels of
// other helpers that wait for the lock can take it rather than find it taken again at once.
// With --remove or --move instead of the prefix it changes one favorite as a user does, with
// the Delete key or the favorite's context menu, prints "section" and the section's paths, and ends.

#include "FavoritesLock_p.h"
#include "FavoritesMenu.h"
#include "FileSystemView.h"
#include "GlobalClass.h"
#include "HelperConfigFolder.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTreeWidgetItem>

#include <cstdio>

namespace {

// Stops a helper that nobody kills before it fills the disk.
constexpr int maxFavorites = 100000;
// Longer than the longest pause between two tries of a panel that waits for the lock.
constexpr unsigned long pauseBetweenAdditionsMs = 5;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char usage[] =
    "usage: %s <config folder> <favorite path prefix> [<count>]\n"
    "       %s <config folder> --remove <favorite path>\n"
    "       %s <config folder> --move <favorite path> up|down\n"
    "Adds favorites to the favorites file below <config folder>, which must be an existing\n"
    "absolute folder made for a test (it stands for XDG_CONFIG_HOME; on Windows the test must\n"
    "have pointed Local AppData there): <count> of them, or until the process is killed. Or\n"
    "removes a favorite, or moves it one place.\n";

void printSection(const QTreeWidgetItem *section)
{
    std::printf("section\n");
    for (const QString &path : childPaths(section))
        std::printf("%s\n", path.toUtf8().constData());
}

int edit(const QString &how, const QString &path, const QString &direction)
{
    FileSystemView panel;
    QTreeWidgetItem *section = favoritesSection(panel);
    QTreeWidget *tree = treeOf(panel);
    QTreeWidgetItem *favorite = nullptr;
    for (int i = 0; i < section->childCount() && !favorite; ++i) {
        if (section->child(i)->toolTip(0) == path)
            favorite = section->child(i);
    }
    if (!favorite) {
        std::fprintf(stderr, "no favorite %s\n", path.toUtf8().constData());
        return 1;
    }
    if (how == QLatin1String("--remove")) {
        tree->setCurrentItem(favorite);
        QTest::keyClick(tree, Qt::Key_Delete);
    } else if (QMenu *menu = requestMenu(favorite, QContextMenuEvent::Keyboard)) {
        actionByText(menu, direction == QLatin1String("up") ? MenuText::moveUp : MenuText::moveDown)->trigger();
        menu->close();
    }
    // Whatever is still to be saved is saved now.
    QCoreApplication::processEvents();
    printSection(section);
    return 0;
}

int add(const QString &prefix, int count)
{
    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QTreeWidgetItem *section = favoritesSection(panel);
    const QString file = GlobalClass::GetConfigurePath(QStringLiteral("Favorites"));
    const int loaded = section->childCount();
    std::printf("loaded %d\n", loaded);
    std::fflush(stdout);

    for (int n = loaded + 1; n <= loaded + count; ++n) {
        const QString favorite = prefix + QString::number(n);
        QElapsedTimer clock;
        clock.start();
        addFavorite(host, favorite);
        std::printf("added %s\n", favorite.toUtf8().constData());
        if (clock.elapsed() >= FavoritesIntervals::defaultLockWaitMs || !fileBytes(file).contains(favorite.toUtf8()))
            std::printf("slow %lld\n", clock.elapsed());
        std::fflush(stdout);
        QThread::msleep(pauseBetweenAdditionsMs);
    }
    printSection(section);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before QApplication, which needs a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::printf(usage, argv[0], argv[0], argv[0]);
        return 0;
    }
    const QString mode = arguments.value(1);
    const bool edits = (mode == QLatin1String("--remove") && arguments.size() == 3)
        || (mode == QLatin1String("--move") && arguments.size() == 4
            && QStringList({"up", "down"}).contains(arguments.at(3)));
    bool isCount = arguments.size() == 2;
    const int count = arguments.size() == 3 ? arguments.at(2).toInt(&isCount) : maxFavorites;
    if ((!edits && (!isCount || count < 0)) || !useHelperConfigFolder(arguments.value(0))) {
        std::fprintf(stderr, usage, argv[0], argv[0], argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    return edits ? edit(mode, arguments.at(2), arguments.value(3)) : add(arguments.at(1), count);
}
