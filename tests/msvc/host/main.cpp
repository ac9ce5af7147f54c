// SPDX-License-Identifier: BSD-3-Clause
// A host of the MSVC build, compiled against the installed public headers alone and linked
// against FileSystemView.dll and GlobalClass.dll by scripts/run-msvc-check.sh: it uses all
// that a host may, so that each export it needs must be there under MSVC's name.
#include <FileSystemView.h>
#include <GlobalClass.h>

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    QWidget fileView;
    auto *panel = new FileSystemView(&window);
    panel->ConnectWithMainWindow(&window);
    panel->BindingConnectionsWithWidget(&fileView);
    panel->StartFolderChecked();
    panel->StopFolderChecked();
    QObject::connect(panel, &FileSystemView::sglOpenFileDirectory, &fileView, [](const QString &) {});
    QObject::connect(panel, &FileSystemView::sglSwitchToPreviousView, &window, [] {});
    const bool isPanel = qobject_cast<FileSystemView *>(panel) != nullptr
        && FileSystemView::staticMetaObject.className() == QByteArray("FileSystemView");
    const QString favorites = GlobalClass::GetConfigurePath(QStringLiteral("Favorites"));
    const QString title = FileSystemView::tr("Favorites");
    delete panel;
    return isPanel && !favorites.isEmpty() && !title.isEmpty() ? 0 : 1;
}
