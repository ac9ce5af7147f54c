// SPDX-License-Identifier: BSD-3-Clause
#ifndef FILEVIEW_H
#define FILEVIEW_H

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QAction;
class QLineEdit;
class QModelIndex;
class QTreeView;
QT_END_NAMESPACE

class FolderModel;
class FolderReading;

/*!
    The demo's file list: the files and folders of one folder, below a path bar.

    It is the file view of the panel's host contract: slotOpenFileDirectory()
    receives every path the panel emits, and sglAddFavoritesItem() asks the
    panel to add a folder to Favorites: the one being shown, or the one whose
    row the context menu was opened on. Every path it emits is absolute and
    clean. The panel's section labels are no folders: "This Computer" shows
    the drives, "Favorites" leaves the view as it is.

    It never reads the disk on the GUI thread: a folder is read on a thread of
    its own, waited for briefly, and shown when it comes, so that a share that
    stopped answering never holds the window.
*/
class FileView : public QWidget
{
    Q_OBJECT

public:
    explicit FileView(QWidget *parent = nullptr);
    ~FileView() override;

    // The folder shown; empty while the drives overview is shown.
    QString currentPath() const;
    // Whether the folder asked for last is still being read; sglContentsReady() follows.
    bool isLoading() const { return reading != nullptr; }
    QAction *addFavoritesAction() const { return actionAddFavorites; }
    QAction *upAction() const { return actionUp; }
    // Tells how many favorites the panel lists, for the hint shown when Favorites is pressed.
    void setFavoritesCount(std::function<int()> count) { favoritesCount = std::move(count); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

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
    void slotContextMenu(const QPoint &position);
    void slotGoUp();
    void slotAddCurrentToFavorites();

private:
    void InitActions();
    void InitView();
    QString ResolvedPath(const QString &text) const;
    QString FavoritesHint() const;
    void SizeColumnsToTheirTexts();
    void FitNameColumn();
    void ShowFolder(const QString &path);
    void ShowReadFolder();
    void ForgetReading();
    void RejectPath(const QString &path);
    void ShowComputer();
    void ShowLocation(const QString &text, const QString &title);
    void ReportContents();

    FolderModel *model;
    QTreeView *view;
    QLineEdit *pathBar;
    QAction *actionAddFavorites;
    QAction *actionUp;
    QAction *actionOpen;
    QString shownPath;
    bool shownReadable = false;
    // The folder asked for last, while it is being read.
    std::shared_ptr<FolderReading> reading;
    std::function<int()> favoritesCount;
};

#endif // FILEVIEW_H
