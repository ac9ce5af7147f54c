// SPDX-License-Identifier: BSD-3-Clause
#ifndef LISTINGWORKERS_P_H
#define LISTINGWORKERS_P_H

#include "FolderListing_p.h"

#include <QEvent>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

/*
    Folder listings read on worker threads, so that a folder on a file system that stopped
    answering holds a worker, never the thread that waits for it.

    The workers are the process's, shared by every panel, and detached: nothing ever joins
    them, so a worker stuck in the file system never holds up the exit. They touch no Qt
    object but the listing they read: what they found reaches the GUI thread through the
    listing itself, and a listing that came too late through an event.
*/
namespace ListingWorkers {

// One folder's subfolders, read by a worker: its result, public once done. What the workers
// keep about it under their lock is theirs alone.
class Listing
{
public:
    const QString &path() const { return folder; }
    bool isDone() const { return done.load(std::memory_order_acquire); }
    // Complete once isDone().
    const QVector<FolderListing::ListedFolder> &folders() const { return found; }
    // The symbolic links, unfollowed, of a listing started with its links apart; complete once isDone().
    const QVector<FolderListing::ListedFolder> &links() const { return foundLinks; }
    // Whether the path is a folder at all; complete once isDone().
    bool isFolder() const { return isDir; }
    bool hasLinksApart() const { return linksApart; }

protected:
    Listing(const QString &path, bool keepLinksApart) : folder(path), linksApart(keepLinksApart) {}
    ~Listing() = default;
    Listing(const Listing &) = delete;
    Listing &operator=(const Listing &) = delete;

    const QString folder;
    const bool linksApart;
    QVector<FolderListing::ListedFolder> found;
    QVector<FolderListing::ListedFolder> foundLinks;
    bool isDir = false;
    std::atomic<bool> done{false};
};

using ListingPtr = std::shared_ptr<const Listing>;

// Starts reading folder's subfolders on a worker; the listing of folder that is still
// outstanding, when there is one, instead of a second one. With linksApart, its symbolic
// links are not followed but given apart (FolderListing::subfolders()). Where no thread can be
// started, the listing waits for one, and a wait for it runs out as for a stalled one.
ListingPtr start(const QString &folder, bool linksApart = false);

// Starts the listings of folders as start() does each, in their order, waking the workers once
// for them all.
QVector<ListingPtr> start(const QStringList &folders);

// Starts the listings of folders as start() does, for nobody to wait for: each is told by the
// late-listing event once done, as one waited for in vain is. One worker is woken for them all,
// so that listing many small folders again costs one wake-up, not one for each. Each call, an
// empty one too, gives the listings queued behind a stalled one an idle worker or a spare.
QVector<ListingPtr> startUnwaited(const QStringList &folders);

// Waits until listing is done, for as long as it goes on stepping, but no longer than
// patienceMs after its last step. True when it is done. A listing once waited for in vain
// is not waited for again while it is outstanding. Once it is done, the wait may go on for a
// moment while the next queued listings are done too, so that a walk takes them in one go.
bool wait(const ListingPtr &listing, int patienceMs);

// The number of listings started so far, and of the workers' threads now.
quint64 startedCount();
int threadCount();

// The event that each registered receiver gets once a listing that was waited for in vain
// is done; receivers call acknowledge() before they look, so that one event covers
// everything that came in until then.
QEvent::Type lateListingEvent();
void addReceiver(QObject *receiver);
void removeReceiver(QObject *receiver);
void acknowledge(QObject *receiver);

} // namespace ListingWorkers

#endif // LISTINGWORKERS_P_H
