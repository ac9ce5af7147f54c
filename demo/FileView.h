// SPDX-License-Identifier: BSD-3-Clause
#ifndef FILEVIEW_H
#define FILEVIEW_H

#include "ItemIcons.h"

#include <QString>
#include <QWidget>

#include <functional>

QT_BEGIN_NAMESPACE
class QAction;
class QFileSystemModel;
class QLineEdit;
class QModelIndex;
class QTreeView;
QT_END_NAMESPACE

/*!
    The demo's file list: the files and folders of one folder, below a path bar.

    It is the file view of the panel's host contract: slotOpenFileDirectory()
    receives every path the panel emits, and sglAddFavoritesItem() asks the
    panel to add a folder to Favorites: the one being shown, or the one whose
    row the context menu was opened on. Every path it emits is absolute and
    clean. The panel's section labels are no folders: "This Computer" shows
    the drives, "Favorites" leaves the view as it is.
*/
class FileView : public QWidget
{
    Q_OBJECT

public:
    explicit FileView(QWidget *parent = nullptr);
    ~FileView() override;

    // The folder shown; empty while the drives overview is shown.
    QString currentPath() const;
    QAction *addFavoritesAction() const { return actionAddFavorites; }
    QAction *upAction() const { return actionUp; }
    // Tells how many favorites the panel lists, for the hint shown when Favorites is pressed.
    void setFavoritesCount(std::function<int()> count) { favoritesCount = std::move(count); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void sglAddFavoritesItem(const QString &path);
    // The title of what is shown, for the window title.
    void sglLocationChanged(const QString &title);
    // A line for the status bar: what is shown, or why the view did not change.
    void sglStatusMessage(const QString &message);
    // The listing of what is shown is complete.
    void sglContentsReady();

public slots:
    void slotOpenFileDirectory(const QString &path);

private slots:
    void slotActivated(const QModelIndex &index);
    void slotPathEntered();
    void slotDirectoryLoaded(const QString &path);
    void slotContextMenu(const QPoint &position);
    void slotGoUp();
    void slotAddCurrentToFavorites();

private:
    void InitActions();
    void InitView();
    void InitModel();
    void RenewModel();
    QString ResolvedPath(const QString &text) const;
    QString FavoritesHint() const;
    void SizeColumnsToTheirTexts();
    void FitNameColumn();
    void ShowFolder(const QString &path);
    void RejectPath(const QString &path);
    void ShowComputer();
    void ShowLocation(const QString &text, const QString &title);
    void ReportContents();

    QFileSystemModel *model;
    QTreeView *view;
    QLineEdit *pathBar;
    QAction *actionAddFavorites;
    QAction *actionUp;
    QAction *actionOpen;
    QString shownPath;
    std::function<int()> favoritesCount;
    ItemIconProvider iconProvider;
};

#endif // FILEVIEW_H
