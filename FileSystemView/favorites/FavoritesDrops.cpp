// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesDrops_p.h"
#include "ListingWorkers_p.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Tells a favorite dragged within the tree from the same folder dragged in from elsewhere.
const QLatin1String favoriteFormat("application/x-filesystemview-favorite");
// How long a drop waits to tell a folder: the check is a listing, on a worker.
constexpr int folderCheckPatienceMs = 150;

bool isFolder(const QString &path)
{
    const ListingWorkers::ListingPtr listing = ListingWorkers::start(path);
    return ListingWorkers::wait(listing, folderCheckPatienceMs) && listing->isFolder();
}

QStringList localFolders(const QList<QUrl> &urls)
{
    QStringList folders;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            return QStringList();
        const QString path = url.toLocalFile();
        if (path.isEmpty() || !isFolder(path))
            return QStringList();
        folders.append(path);
    }
    return folders;
}

// Of a drop or mouse event: Qt 6 has the position only as a point of floating coordinates.
template<typename Event>
QPoint positionOf(const Event &event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event.position().toPoint();
#else
    return event.pos();
#endif
}

} // namespace

FavoritesDrops::FavoritesDrops(QTreeWidget *treeWidget, QTreeWidgetItem *favoritesSection)
    : QObject(treeWidget)
    , tree(treeWidget)
    , section(favoritesSection)
{
    tree->setAcceptDrops(true);
    tree->viewport()->installEventFilter(this);
}

bool FavoritesDrops::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pressed(*static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        if (moved(*static_cast<QMouseEvent *>(event)))
            return true;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return dragged(static_cast<QDropEvent *>(event));
    case QEvent::DragLeave:
        checkedUrls.clear();
        return true;
    case QEvent::Drop:
        dropped(static_cast<QDropEvent *>(event));
        checkedUrls.clear();
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FavoritesDrops::pressed(const QMouseEvent &event)
{
    const QTreeWidgetItem *item = tree->itemAt(positionOf(event));
    const bool onFavorite = event.button() == Qt::LeftButton && item && item->parent() == section;
    pressedFavorite = onFavorite ? item->toolTip(0) : QString();
    pressedAt = positionOf(event);
}

// A favorite dragged further than the platform's distance leaves as a drag of its own.
bool FavoritesDrops::moved(const QMouseEvent &event)
{
    if (pressedFavorite.isEmpty() || !(event.buttons() & Qt::LeftButton)
        || (positionOf(event) - pressedAt).manhattanLength() < QApplication::startDragDistance())
        return false;
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(pressedFavorite)});
    data->setData(favoriteFormat, pressedFavorite.toUtf8());
    pressedFavorite.clear();
    const QPointer<QDrag> drag = new QDrag(tree);
    drag->setMimeData(data);
    // The drag runs an event loop of its own, in which anything may be deleted.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    if (drag)
        drag->deleteLater();
    return true;
}

// Entering, data that could be dropped somewhere is taken, so that the moves follow; each
// move then tells whether it can be dropped where the pointer is.
bool FavoritesDrops::dragged(QDropEvent *event)
{
    const QMimeData &data = *event->mimeData();
    const bool acceptable = !favoriteIn(data).isEmpty() || !foldersIn(data).isEmpty();
    if (!acceptable || (event->type() == QEvent::DragMove && dropIndex(positionOf(*event)) < 0)) {
        event->ignore();
        return true;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void FavoritesDrops::dropped(QDropEvent *event)
{
    const int index = dropIndex(positionOf(*event));
    const QString favorite = favoriteIn(*event->mimeData());
    const QStringList folders = favorite.isEmpty() ? foldersIn(*event->mimeData()) : QStringList();
    if (index < 0 || (favorite.isEmpty() && folders.isEmpty())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (folders.isEmpty())
        moveFavorite(favorite, index);
    else
        emit addRequested(folders, index);
}

// Moves favorite to the drop's place, current again if it was: taken out of the section to be
// moved, the item loses that.
void FavoritesDrops::moveFavorite(const QString &favorite, int index)
{
    const QTreeWidgetItem *current = tree->currentItem();
    const bool wasCurrent = current && current->parent() == section && current->toolTip(0) == favorite;
    int from = 0;
    while (from < section->childCount() && section->child(from)->toolTip(0) != favorite)
        ++from;
    // Its own place counts once it has been taken out.
    emit moveRequested(favorite, from < index ? index - 1 : index);
    for (int i = 0; wasCurrent && i < section->childCount(); ++i) {
        if (section->child(i)->toolTip(0) == favorite)
            tree->setCurrentItem(section->child(i));
    }
}

// The favorites' place a drop at pos goes to: before a favorite dropped on its upper half,
// after it on its lower half, at the end on the section item; -1 anywhere else.
int FavoritesDrops::dropIndex(const QPoint &pos) const
{
    QTreeWidgetItem *item = tree->itemAt(pos);
    if (item == section)
        return section->childCount();
    if (!item || item->parent() != section)
        return -1;
    const bool below = pos.y() > tree->visualItemRect(item).center().y();
    return section->indexOfChild(item) + (below ? 1 : 0);
}

// The local folders of data's URLs; none when any of them is something else, which a drop
// would leave out unseen. Told once per drag, not at each move: the GUI thread waits for the
// listing of each as for any listing, up to folderCheckPatienceMs once it stops stepping.
QStringList FavoritesDrops::foldersIn(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    if (urls != checkedUrls) {
        checkedUrls = urls;
        checkedFolders = localFolders(urls);
    }
    return checkedFolders;
}

// The favorite of this section that data carries, if it is one that a tree drags.
QString FavoritesDrops::favoriteIn(const QMimeData &data) const
{
    if (!data.hasFormat(favoriteFormat))
        return QString();
    const QString path = QString::fromUtf8(data.data(favoriteFormat));
    for (int i = 0; i < section->childCount(); ++i) {
        if (section->child(i)->toolTip(0) == path)
            return path;
    }
    return QString();
}
