// SPDX-License-Identifier: BSD-3-Clause
#ifndef FILESYSTEMVIEW_H
#define FILESYSTEMVIEW_H

#include "FileSystemViewExport.h"

#include <QFrame>
#include <QString>
#include <QTimer>

QT_BEGIN_NAMESPACE
class QTreeWidgetItem;
QT_END_NAMESPACE

class FileSystemViewForm;

/*!
    A folder-tree side panel with three sections: Favorites, Desktop and
    This Computer. Only folders are shown, and they are read lazily, one
    level ahead of what is visible.

    Host contract. The host creates the panel, then may wire it:
    \list
    \li BindingConnectionsWithWidget(fileView): \a fileView must declare the
        slot slotOpenFileDirectory(QString), which receives the path of every
        pressed item ("Favorites" and "This Computer" for those two section
        items), and the signal sglAddFavoritesItem(QString), each emission of
        which adds a folder to Favorites and rewrites the favorites file.
    \li ConnectWithMainWindow(mainWindow): \a mainWindow must declare the slot
        slotSwitchToPreviousView(), called when the user clicks the "X" button.
    \endlist
    Each wiring call adds its connections again. StartFolderChecked() and
    StopFolderChecked() switch the once-a-second drive poll on and off.

    Item icons come from the host's resources:
    ":/iconEx/fileSystem/<kind>.png" for the kinds favorites, desktop,
    computer, disk and folder. Favorites are stored in the INI file that
    GlobalClass::GetConfigurePath("Favorites") names.
*/
class FILESYSTEMVIEW_EXPORT FileSystemView : public QFrame
{
    Q_OBJECT

public:
    explicit FileSystemView(QWidget *parent = nullptr);
    ~FileSystemView() override;

    void BindingConnectionsWithWidget(QWidget *fileView);
    void ConnectWithMainWindow(QWidget *mainWindow);
    void StartFolderChecked();
    void StopFolderChecked();

signals:
    void sglOpenFileDirectory(const QString &path);
    void sglSwitchToPreviousView();

private slots:
    void slotItemPressed(QTreeWidgetItem *item, int column);
    void slotItemExpanded(QTreeWidgetItem *item);
    void slotAddFavoritesItem(const QString &path);
    void on_pushButtonCloseDirTree_clicked();
    void slotFolderChecked();

private:
    void InitUI();
    void InitFavoritesItem();
    void InitDesktopItem();
    void InitComputerItem();
    void LoadFavorites();
    void SaveFavorites();
    void AddChildItem(const QString &path, QTreeWidgetItem *item);
    QTreeWidgetItem *NewTreeWidgetItem(const QString &path, const QString &text,
                                       const QString &kind, QTreeWidgetItem *parent);

    FileSystemViewForm *ui;
    QTreeWidgetItem *favoritesItem;
    QTreeWidgetItem *computerItem;
    QString configurePath;
    QTimer folderCheckTimer;
};

#endif // FILESYSTEMVIEW_H
