#include "FileView.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The untranslated section labels that the panel emits in place of a path.
const QString kFavoritesLabel = QStringLiteral("Favorites");
const QString kComputerLabel = QStringLiteral("This Computer");

enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

// The path bar writes the home folder as "~", as shells do, and reads it back.
QString displayedPath(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QDir::toNativeSeparators(QStringLiteral("~") + path.mid(home.size()));
    return QDir::toNativeSeparators(path);
}

QString enteredPath(const QString &text)
{
    const QString path = QDir::fromNativeSeparators(text.trimmed());
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

FileView::FileView(QWidget *parent)
    : QWidget(parent)
    , model(new QFileSystemModel(this))
    , view(new QTreeView(this))
    , pathBar(new QLineEdit(this))
{
    model->setIconProvider(&iconProvider);
    InitActions();
    InitView();
    connect(model, &QFileSystemModel::directoryLoaded, this, &FileView::slotDirectoryLoaded);
    connect(pathBar, &QLineEdit::returnPressed, this, &FileView::slotPathEntered);
}

FileView::~FileView()
{
    // The model's gatherer thread uses iconProvider: end it before the provider goes.
    delete model;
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
    view->sortByColumn(NameColumn, Qt::AscendingOrder);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    SizeColumnsToTheirTexts();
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
    view->setColumnWidth(SizeColumn, width(QLocale::system().formattedDataSize(999 * 1024 + 1000)));
    view->setColumnWidth(TypeColumn, width(QStringLiteral("MMMMM MMMM")));
    view->setColumnWidth(DateColumn, width(QLocale::system().toString(sampleDate, QLocale::ShortFormat)));
}

void FileView::slotOpenFileDirectory(const QString &path)
{
    if (path == kFavoritesLabel) {
        emit sglStatusMessage(tr("Favorites: press one of the folders listed below it."));
        return;
    }
    if (path == kComputerLabel) {
        ShowComputer();
        return;
    }
    ShowFolder(path);
}

void FileView::ShowFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        RejectPath(path);
        return;
    }
    shownPath = QDir::cleanPath(info.absoluteFilePath());
    view->setRootIndex(model->setRootPath(shownPath));
    view->scrollToTop();
    actionAddFavorites->setEnabled(true);
    actionUp->setEnabled(!QDir(shownPath).isRoot());
    const QString name = QFileInfo(shownPath).fileName();
    ShowLocation(displayedPath(shownPath), name.isEmpty() ? shownPath : name);
}

void FileView::RejectPath(const QString &path)
{
    pathBar->setText(shownPath.isEmpty() ? tr("This Computer") : displayedPath(shownPath));
    emit sglStatusMessage(tr("\"%1\" is no folder that can be opened.").arg(QDir::toNativeSeparators(path)));
}

void FileView::ShowComputer()
{
    shownPath.clear();
    view->setRootIndex(model->setRootPath(QString()));
    actionAddFavorites->setEnabled(false);
    actionUp->setEnabled(false);
    ShowLocation(tr("This Computer"), tr("This Computer"));
    // The drive list is known at once; no listing follows.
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
    const QModelIndex root = view->rootIndex();
    const int rows = model->rowCount(root);
    int folders = 0;
    for (int row = 0; row < rows; ++row)
        folders += model->isDir(model->index(row, NameColumn, root)) ? 1 : 0;
    if (shownPath.isEmpty())
        emit sglStatusMessage(tr("%n drive(s)", nullptr, rows));
    else
        emit sglStatusMessage(tr("%n folder(s)", nullptr, folders) + QStringLiteral(", ")
                              + tr("%n file(s)", nullptr, rows - folders));
}

void FileView::slotDirectoryLoaded(const QString &path)
{
    if (shownPath.isEmpty() || QDir::cleanPath(path) != shownPath)
        return;
    ReportContents();
    emit sglContentsReady();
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
    if (text == tr("This Computer"))
        ShowComputer();
    else
        ShowFolder(enteredPath(text));
}

void FileView::slotContextMenu(const QPoint &position)
{
    const QModelIndex index = view->indexAt(position);
    QMenu menu(this);
    if (index.isValid()) {
        menu.addAction(actionOpen);
        menu.addSeparator();
    }
    menu.addAction(actionAddFavorites);
    menu.addAction(actionUp);
    if (menu.exec(view->viewport()->mapToGlobal(position)) == actionOpen)
        slotActivated(index);
}

void FileView::slotGoUp()
{
    QDir parent(shownPath);
    if (!shownPath.isEmpty() && parent.cdUp())
        ShowFolder(parent.path());
}

void FileView::slotAddCurrentToFavorites()
{
    if (!shownPath.isEmpty())
        emit sglAddFavoritesItem(shownPath);
}
