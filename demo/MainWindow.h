// SPDX-License-Identifier: BSD-3-Clause
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>

QT_BEGIN_NAMESPACE
class QAction;
class QSplitter;
QT_END_NAMESPACE

class FileSystemView;
class FileView;

/*!
    The demo's window: the folder panel beside the file list, and a toolbar.

    It is the main window of the panel's host contract: the panel's "X"
    button calls slotSwitchToPreviousView(), which goes back to the view the
    window had before the panel was shown. The panel polls the drives only
    while it is visible.
*/
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const QString &startFolder, QWidget *parent = nullptr);

    FileSystemView *panel() const { return folderPanel; }
    FileView *fileView() const { return files; }
    QAction *panelAction() const { return actionShowPanel; }

public slots:
    void slotSwitchToPreviousView();

private slots:
    void slotShowPanel(bool shown);
    void slotLocationChanged(const QString &title);

private:
    void InitToolBar();
    void InitPanel();

    FileSystemView *folderPanel;
    FileView *files;
    QSplitter *splitter;
    QAction *actionShowPanel;
};

#endif // MAINWINDOW_H
