// SPDX-License-Identifier: BSD-3-Clause
#include "FileView.h"

#include "FolderModel.h"
#include "FolderReading.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The untranslated section labels that the panel emits in place of a path.
const QLatin1String favoritesLabel("Favorites");
const QLatin1String computerLabel("This Computer");

// A local folder is mostly read within this, and so shown at once, as the user expects; one that
// takes longer is shown when it comes. Short, since the panel may have waited its own 150 ms for
// the same share in the handling of the same press: together they stay well within a quarter of
// a second.
constexpr int readPatienceMs = 25;

// The Name column never gets narrower than this many average characters.
constexpr int kLeastNameChars = 24;

// The path bar shows paths as the system writes them: on Unix with the home folder as "~", as
// shells do, which it reads back too; on Windows whole, with backslashes, as Windows programs do.
QString displayedPath(const QString &path)
{
#ifndef Q_OS_WIN
    const QString home = QDir::homePath();
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QDir::toNativeSeparators(QStringLiteral("~") + path.mid(home.size()));
#endif
    return QDir::toNativeSeparators(path);
}

QString enteredPath(const QString &text)
{
    const QString path = QDir::fromNativeSeparators(text.trimmed());
#ifndef Q_OS_WIN
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
#endif
    return path;
}

// Absolute, without "." or ".." segments, and without a trailing separator but on a root.
QString cleanFolderPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

FileView::FileView(QWidget *parent)
    : QWidget(parent)
    , model(new FolderModel(this))
    , view(new QTreeView(this))
    , pathBar(new QLineEdit(this))
{
    InitActions();
    InitView();
    connect(pathBar, &QLineEdit::returnPressed, this, &FileView::slotPathEntered);
}

FileView::~FileView()
{
    ForgetReading();
}

QString FileView::currentPath() const
{
    return shownPath;
}

void FileView::InitActions()
{
    actionAddFavorites = new QAction(itemIcon(QStringLiteral("favorites")), tr("Add to Favorites"), this);
    actionAddFavorites->setObjectName(QStringLiteral("actionAddFavorites"));
    actionAddFavorites->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    actionAddFavorites->setToolTip(tr("Add the folder being shown to Favorites (%1)")
                                   .arg(actionAddFavorites->shortcut().toString(QKeySequence::NativeText)));
    connect(actionAddFavorites, &QAction::triggered, this, &FileView::slotAddCurrentToFavorites);

    actionUp = new QAction(style()->standardIcon(QStyle::SP_FileDialogToParent), tr("Up"), this);
    actionUp->setObjectName(QStringLiteral("actionUp"));
    actionUp->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    actionUp->setToolTip(tr("Open the parent folder"));
    connect(actionUp, &QAction::triggered, this, &FileView::slotGoUp);

    actionOpen = new QAction(tr("Open"), this);
    addActions({actionAddFavorites, actionUp});
}

void FileView::InitView()
{
    pathBar->setObjectName(QStringLiteral("pathBar"));
    pathBar->setClearButtonEnabled(true);
    pathBar->setPlaceholderText(tr("Type a folder and press Enter"));
    pathBar->addAction(itemIcon(QStringLiteral("folder")), QLineEdit::LeadingPosition);

    view->setObjectName(QStringLiteral("fileList"));
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAlternatingRowColors(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSortingEnabled(true);
    view->sortByColumn(FolderModel::NameColumn, Qt::AscendingOrder);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(FolderModel::NameColumn, QHeaderView::Stretch);
    SizeColumnsToTheirTexts();
    view->viewport()->installEventFilter(this);
    connect(view, &QTreeView::activated, this, &FileView::slotActivated);
    connect(view, &QTreeView::customContextMenuRequested, this, &FileView::slotContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(pathBar);
    layout->addWidget(view);
}

void FileView::SizeColumnsToTheirTexts()
{
    // Widths from typical texts in the system locale, as the model writes them;
    // measuring every row would cost a pass over large folders.
    const QFontMetrics metrics = view->fontMetrics();
    const QDateTime sampleDate(QDate(2000, 12, 28), QTime(22, 59));
    const auto width = [&metrics](const QString &sample) { return metrics.horizontalAdvance(sample) + 24; };
    view->setColumnWidth(FolderModel::SizeColumn, width(QLocale::system().formattedDataSize(999 * 1024 + 1000)));
    view->setColumnWidth(FolderModel::TypeColumn, width(QStringLiteral("MMMMM MMMM")));
    view->setColumnWidth(FolderModel::DateColumn, width(QLocale::system().toString(sampleDate, QLocale::ShortFormat)));
}

// The Name column takes what the other columns leave, but never less than room for a long name:
// in a narrow window, or with large fonts, the list scrolls sideways rather than cut every name
// down to "…".
void FileView::FitNameColumn()
{
    QHeaderView *header = view->header();
    int others = 0;
    for (int column = FolderModel::SizeColumn; column <= FolderModel::DateColumn; ++column)
        others += header->sectionSize(column);
    const int least = view->fontMetrics().averageCharWidth() * kLeastNameChars + view->iconSize().width();
    if (view->viewport()->width() - others >= least) {
        header->setSectionResizeMode(FolderModel::NameColumn, QHeaderView::Stretch);
    } else {
        header->setSectionResizeMode(FolderModel::NameColumn, QHeaderView::Interactive);
        header->resizeSection(FolderModel::NameColumn, least);
    }
}

bool FileView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view->viewport() && event->type() == QEvent::Resize)
        FitNameColumn();
    return QWidget::eventFilter(watched, event);
}

void FileView::slotOpenFileDirectory(const QString &path)
{
    if (path == favoritesLabel) {
        emit sglStatusMessage(FavoritesHint());
        return;
    }
    if (path == computerLabel) {
        ShowComputer();
        return;
    }
    ShowFolder(path);
}

QString FileView::FavoritesHint() const
{
    if (favoritesCount && favoritesCount() == 0) {
        return tr("Favorites is empty: open a folder, then choose Add to Favorites (%1) to add it.")
            .arg(actionAddFavorites->shortcut().toString(QKeySequence::NativeText));
    }
    return tr("Favorites: press one of the folders listed below it.");
}

void FileView::ShowFolder(const QString &path)
{
    ForgetReading();
    reading = FolderReading::start(path, this);
    if (reading->waitFor(readPatienceMs))
        ShowReadFolder();
    else
        emit sglStatusMessage(tr("Opening \"%1\"\u2026").arg(QDir::toNativeSeparators(path)));
}

void FileView::customEvent(QEvent *event)
{
    if (event->type() != FolderReading::readEvent()) {
        QWidget::customEvent(event);
        return;
    }
    if (reading && reading->isDone())
        ShowReadFolder();
}

void FileView::ShowReadFolder()
{
    const std::shared_ptr<FolderReading> read = std::move(reading);
    reading.reset();
    read->forget();
    const FolderContents &contents = read->contents();
    if (!contents.isFolder) {
        RejectPath(read->path);
        return;
    }
    shownPath = cleanFolderPath(read->path);
    shownReadable = contents.isReadable;
    model->setEntries(contents.entries);
    view->scrollToTop();
    actionAddFavorites->setEnabled(true);
    actionUp->setEnabled(!QDir(shownPath).isRoot());
    const QString name = QFileInfo(shownPath).fileName();
    ShowLocation(displayedPath(shownPath), name.isEmpty() ? shownPath : name);
    emit sglContentsReady();
}

// Only the folder asked for last is shown.
void FileView::ForgetReading()
{
    if (reading)
        reading->forget();
    reading.reset();
}

void FileView::RejectPath(const QString &path)
{
    pathBar->setText(shownPath.isEmpty() ? tr("This Computer") : displayedPath(shownPath));
    emit sglStatusMessage(tr("\"%1\" is no folder that can be opened.").arg(QDir::toNativeSeparators(path)));
}

void FileView::ShowComputer()
{
    ForgetReading();
    shownPath.clear();
    model->setDrives(QDir::drives());
    actionAddFavorites->setEnabled(false);
    actionUp->setEnabled(false);
    ShowLocation(tr("This Computer"), tr("This Computer"));
    emit sglContentsReady();
}

void FileView::ShowLocation(const QString &text, const QString &title)
{
    pathBar->setText(text);
    emit sglLocationChanged(title);
    ReportContents();
}

void FileView::ReportContents()
{
    const int rows = model->rowCount();
    int folders = 0;
    for (int row = 0; row < rows; ++row)
        folders += model->isDir(model->index(row, FolderModel::NameColumn)) ? 1 : 0;
    if (shownPath.isEmpty())
        emit sglStatusMessage(tr("%n drive(s)", nullptr, rows));
    else if (!shownReadable)
        emit sglStatusMessage(tr("\"%1\" cannot be read.").arg(QDir::toNativeSeparators(shownPath)));
    else
        emit sglStatusMessage(tr("%n folder(s)", nullptr, folders) + QStringLiteral(", ")
                              + tr("%n file(s)", nullptr, rows - folders));
}

void FileView::slotActivated(const QModelIndex &index)
{
    const QString path = model->filePath(index);
    if (model->isDir(index))
        ShowFolder(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void FileView::slotPathEntered()
{
    const QString text = pathBar->text().trimmed();
    if (text == tr("This Computer")) {
        ShowComputer();
        return;
    }
    const QString path = ResolvedPath(text);
    if (path.isEmpty())
        RejectPath(text);
    else
        ShowFolder(path);
}

// A relative path is taken from the folder shown; the drives overview has none to offer.
QString FileView::ResolvedPath(const QString &text) const
{
    const QString path = enteredPath(text);
    if (QDir::isAbsolutePath(path))
        return path;
    return shownPath.isEmpty() ? QString() : QDir(shownPath).filePath(path);
}

void FileView::slotContextMenu(const QPoint &position)
{
    const QModelIndex index = view->indexAt(position);
    // The menu acts on the folder under the pointer, else on the folder shown.
    const QString folder = index.isValid() && model->isDir(index) ? cleanFolderPath(model->filePath(index))
                                                                  : shownPath;
    QMenu menu(this);
    if (index.isValid()) {
        menu.addAction(actionOpen);
        menu.addSeparator();
    }
    QAction *addFolder = menu.addAction(actionAddFavorites->icon(), actionAddFavorites->text());
    addFolder->setEnabled(!folder.isEmpty());
    menu.addAction(actionUp);
    QAction *chosen = menu.exec(view->viewport()->mapToGlobal(position));
    if (chosen == actionOpen)
        slotActivated(index);
    else if (chosen == addFolder)
        emit sglAddFavoritesItem(folder);
}

void FileView::slotGoUp()
{
    // From the path alone: QDir::cdUp() would look at the disk.
    if (!shownPath.isEmpty() && !QDir(shownPath).isRoot())
        ShowFolder(QFileInfo(shownPath).path());
}

void FileView::slotAddCurrentToFavorites()
{
    if (!shownPath.isEmpty())
        emit sglAddFavoritesItem(shownPath);
}
