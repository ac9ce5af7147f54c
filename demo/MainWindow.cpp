// SPDX-License-Identifier: BSD-3-Clause
#include "MainWindow.h"

#include "FileView.h"
#include "ItemIcons.h"

#include <FileSystemView.h>

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Starting widths, which QSplitter treats as weights when its real width differs from their sum:
// 250 of 960 gives the panel about 26%.
constexpr int panelWidth = 250;
constexpr int fileViewWidth = 710;

} // namespace

MainWindow::MainWindow(const QString &startFolder, QWidget *parent)
    : QMainWindow(parent)
    , folderPanel(new FileSystemView(this))
    , files(new FileView(this))
    , splitter(new QSplitter(Qt::Horizontal, this))
{
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(folderPanel);
    splitter->addWidget(files);
    // Index 1 is the file list, so the width gained when the window grows goes to it rather than
    // to the panel.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({panelWidth, fileViewWidth});
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);

    // Must run before InitPanel(), which checks the action that is created and connected here.
    InitToolBar();
    InitPanel();
    connect(files, &FileView::sglLocationChanged, this, &MainWindow::slotLocationChanged);
    connect(files, &FileView::sglStatusMessage, statusBar(), [this](const QString &message) {
        statusBar()->showMessage(message);
    });
    // Comes after the connections, so that the title and the status bar also receive what the
    // first folder reports.
    files->slotOpenFileDirectory(startFolder);
}

void MainWindow::InitToolBar()
{
    actionShowPanel = new QAction(itemIcon(QStringLiteral("computer")), tr("Folders"), this);
    actionShowPanel->setObjectName(QStringLiteral("actionShowPanel"));
    actionShowPanel->setCheckable(true);
    actionShowPanel->setShortcut(QKeySequence(Qt::Key_F9));
    actionShowPanel->setToolTip(tr("Show or hide the folder panel (%1)")
                                .arg(actionShowPanel->shortcut().toString(QKeySequence::NativeText)));
    connect(actionShowPanel, &QAction::toggled, this, &MainWindow::slotShowPanel);

    QToolBar *toolBar = addToolBar(tr("Main"));
    toolBar->setObjectName(QStringLiteral("mainToolBar"));
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(actionShowPanel);
    toolBar->addAction(files->upAction());
    toolBar->addSeparator();
    toolBar->addAction(files->addFavoritesAction());
}

void MainWindow::InitPanel()
{
    folderPanel->ConnectWithMainWindow(this);
    folderPanel->BindingConnectionsWithWidget(files);
    // The panel names its tree, and its first section is Favorites.
    const auto *tree = folderPanel->findChild<QTreeWidget *>(QStringLiteral("FileSystemTreeWidget"));
    // The count is taken at each call rather than stored, so it follows favorites being added and
    // removed. The function holds the bare tree pointer and must not be called once the panel is
    // gone.
    files->setFavoritesCount([tree] { return tree->topLevelItem(0)->childCount(); });
    // Shown from the start, over the file list alone as the view before it.
    folderPanel->hide();
    // The action starts unchecked, so this emits toggled() and slotShowPanel() both shows the
    // panel and starts its folder checks.
    actionShowPanel->setChecked(true);
}

// The toolbar button, F9 and the panel's own close button all arrive here through the action's
// toggled() signal, which keeps visibility, folder checks and the button's state in step. Hiding
// the panel directly would leave the checks running and the button pressed.
void MainWindow::slotShowPanel(bool shown)
{
    folderPanel->setVisible(shown);
    if (shown)
        folderPanel->StartFolderChecked();
    else
        folderPanel->StopFolderChecked();
}

void MainWindow::slotSwitchToPreviousView()
{
    // The panel only ever opens over the file list alone, so that is the view to go back to.
    actionShowPanel->setChecked(false);
}

void MainWindow::slotLocationChanged(const QString &title)
{
    setWindowTitle(title + QStringLiteral(" \u2014 ") + QApplication::applicationDisplayName());
}
