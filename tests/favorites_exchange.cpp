// SPDX-License-Identifier: BSD-3-Clause
// Helper of tst_favorites_across_builds, built with each Qt major: builds a panel over the
// favorites file of its environment, adds the favorites given on standard input (one UTF-8 path
// a line) through the host's signal, and prints the favorites the panel shows, one UTF-8 path a
// line. With no input it only loads the file, which writes the loaded list back.

#include "FileSystemView.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTreeWidgetItem>

#include <cstdio>

int main(int argc, char *argv[])
{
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
