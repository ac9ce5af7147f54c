// SPDX-License-Identifier: BSD-3-Clause
// Helper of tst_favorites_across_builds, built with each Qt major: builds a panel over the
// favorites file below the given config folder, adds the favorites given on standard input (one
// UTF-8 path a line) through the host's signal, and prints the favorites the panel shows, one
// UTF-8 path a line. With no input it only loads the file, which writes the loaded list back.

#include "FileSystemView.h"
#include "HelperConfigFolder.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTreeWidgetItem>

#include <cstdio>

namespace {

const char usage[] =
    "usage: %s <config folder>\n"
    "Adds the favorites read from standard input to the favorites file below <config folder>,\n"
    "which must be an existing absolute folder made for a test (it stands for XDG_CONFIG_HOME;\n"
    "on Windows the test must have pointed Local AppData there), and prints the favorites shown.\n";

} // namespace

int main(int argc, char *argv[])
{
    // Read before QApplication, which needs a display.
    const QString configFolder = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (configFolder == QLatin1String("--help") || configFolder == QLatin1String("-h")) {
        std::printf(usage, argv[0]);
        return 0;
    }
    if (!useHelperConfigFolder(configFolder)) {
        std::fprintf(stderr, usage, argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QFile input;
    QFile output;
    if (!input.open(stdin, QIODevice::ReadOnly) || !output.open(stdout, QIODevice::WriteOnly))
        return 2;

    FileSystemView panel;
    TestFileView host;
    panel.BindingConnectionsWithWidget(&host);
    const QList<QByteArray> lines = input.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            addFavorite(host, QString::fromUtf8(line));
    }
    for (const QString &path : childPaths(favoritesSection(panel)))
        output.write(path.toUtf8() + '\n');
    return 0;
}
