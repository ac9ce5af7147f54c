// Helper of tst_favorites_kill: builds a panel over the favorites file of its environment,
// prints "loaded <n>" with the number of favorites it loaded, and then keeps adding the
// favorites <prefix><n+1>, <prefix><n+2>, ... through the host's signal until it is killed.

#include "FileSystemView.h"
#include "TestSupport.h"

#include <QApplication>
#include <QTreeWidgetItem>

#include <cstdio>

namespace {
// Stops a helper that nobody kills before it fills the disk.
constexpr int maxFavorites = 100000;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <favorite path prefix>\n", argv[0]);
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]);

    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    int count = favoritesSection(panel)->childCount();
    std::printf("loaded %d\n", count);
    std::fflush(stdout);

    while (count < maxFavorites)
        emit host.sglAddFavoritesItem(prefix + QString::number(++count));
    return 0;
}
