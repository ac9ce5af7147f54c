// SPDX-License-Identifier: BSD-3-Clause
// A host that knows the panel only through the installed package: it creates the panel, wires
// a small file view and main window, presses a folder of the Desktop section, and exits 0 only
// if the file view received that folder's path (and the close button reached the main window).

#include <FileSystemView.h>
#include <GlobalClass.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>

#include <cstdio>

class HostFileView : public QWidget
{
    Q_OBJECT

public:
    QStringList opened;

signals:
    void sglAddFavoritesItem(const QString &path);

public slots:
    void slotOpenFileDirectory(const QString &path) { opened.append(path); }
};

class HostMainWindow : public QWidget
{
    Q_OBJECT

public:
    int switches = 0;

public slots:
    void slotSwitchToPreviousView() { ++switches; }
};

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "fsv-consumer: %s\n", what);
    return 1;
}

void pressAt(QWidget *viewport, const QPoint &at)
{
    const QPoint global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
}

QTreeWidgetItem *childByText(QTreeWidgetItem *item, const QString &text)
{
    for (int i = 0; item && i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text)
            return item->child(i);
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    // Windows takes the configuration folder from the user's shell folders, not XDG_CONFIG_HOME:
    // the test points them into its sandbox and names that folder in FSV_CONFIG_HOME.
#ifdef Q_OS_WIN
    const char configVariable[] = "FSV_CONFIG_HOME";
#else
    const char configVariable[] = "XDG_CONFIG_HOME";
#endif
    const QString configHome = QDir::fromNativeSeparators(QFile::decodeName(qgetenv(configVariable)));
    const QString favoritesFile = GlobalClass::GetConfigurePath(QStringLiteral("Favorites"));
    if (configHome.isEmpty() || !favoritesFile.startsWith(configHome + QLatin1Char('/'), Qt::CaseInsensitive))
        return fail("not sandboxed: the configuration folder must hold the favorites file");

    const QString desktop = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
    if (desktop.isEmpty() || !QDir(desktop).mkpath(QStringLiteral("Projects/2024")))
        return fail("cannot make the desktop fixture");
    const QString projects = QDir(desktop).filePath(QStringLiteral("Projects"));

    FileSystemView panel;
    HostFileView fileView;
    HostMainWindow mainWindow;
    panel.BindingConnectionsWithWidget(&fileView);
    panel.ConnectWithMainWindow(&mainWindow);
    panel.show();
    QCoreApplication::processEvents();

    auto *tree = panel.findChild<QTreeWidget *>(QStringLiteral("FileSystemTreeWidget"));
    if (!tree || tree->topLevelItemCount() != 3)
        return fail("the panel has no tree with three sections");
    QTreeWidgetItem *item = childByText(tree->topLevelItem(1), QStringLiteral("Projects"));
    if (!item)
        return fail("the Desktop section does not list Projects");

    pressAt(tree->viewport(), tree->visualItemRect(item).center());
    if (fileView.opened != QStringList{projects})
        return fail("the host's file view did not receive the pressed folder's path");

    emit fileView.sglAddFavoritesItem(projects);
    // The panel saves the additions of one turn of the event loop at its end.
    QCoreApplication::processEvents();
    if (!QFileInfo::exists(favoritesFile))
        return fail("adding a favorite wrote no favorites file");

    auto *close = panel.findChild<QPushButton *>(QStringLiteral("pushButtonCloseDirTree"));
    if (!close)
        return fail("the panel has no close button");
    close->click();
    if (mainWindow.switches != 1)
        return fail("the host's main window was not asked to switch back");

    std::printf("fsv-consumer (Qt %s): the host received %s\n", qVersion(), qPrintable(fileView.opened.first()));
    return 0;
}

#include "main.moc"
