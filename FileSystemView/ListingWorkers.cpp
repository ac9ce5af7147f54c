// SPDX-License-Identifier: BSD-3-Clause
#include "ListingWorkers_p.h"
#include "ListingProgress_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <immintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace ListingWorkers {
namespace {

// A worker that finds nothing to list for this long ends.
constexpr auto idleLifetime = std::chrono::seconds(10);
// A listing that has not stepped for this long holds its worker: the listings queued behind
// it get a spare worker, so that no folder waits for a stalled one.
constexpr qint64 spareAfterMs = 20;
// A listing asked for right after another one, as each favorite is, is handed over within
// microseconds while both sides spin this long before they sleep.
constexpr auto workerSpin = std::chrono::microseconds(200);
constexpr auto waiterSpin = std::chrono::microseconds(100);
// Every stalled listing keeps its thread until its file system answers. Past this many
// threads the queue waits for one of them instead of starting another.
constexpr int maxThreads = 64;

struct Pool
{
    Pool() { clock.start(); }

    qint64 nowMs() const { return clock.elapsed(); }
    void watch(qint64 now);
    void spawn();
    void finish(const ListingPtr &listing, QVector<FolderListing::ListedFolder> folders,
                QVector<FolderListing::ListedFolder> links, bool isFolder);
    QHash<QString, ListingPtr> &outstandingOf(bool linksApart)
    {
        return linksApart ? outstandingLinksApart : outstanding;
    }

    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable finished;
    std::deque<ListingPtr> queue;
    QHash<QString, ListingPtr> outstanding;
    QHash<QString, ListingPtr> outstandingLinksApart;
    std::vector<ListingPtr> running;
    QVector<QObject *> receivers;
    QVector<QObject *> notified;
    const Listing *awaited = nullptr;
    std::atomic<int> queuedCount{0};
    int threads = 0;
    int idle = 0;
    int spinning = 0;
    qint64 movedAtMs = 0; // the latest step or end of any listing
    quint64 started = 0;
    const int parallel = qBound(1, QThread::idealThreadCount() - 1, 4);
    QElapsedTimer clock;
};

// Shared with every worker, which keeps it alive for as long as it runs, after exit() too.
std::shared_ptr<Pool> sharedPool()
{
    static const std::shared_ptr<Pool> pool = std::make_shared<Pool>();
    return pool;
}

void relax()
{
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until pred() holds or spin has passed; true if it holds.
template<typename Pred>
bool spinFor(std::chrono::microseconds spin, Pred pred)
{
    const auto end = std::chrono::steady_clock::now() + spin;
    for (int round = 1; !pred(); ++round) {
        relax();
        if (round % 64 == 0 && std::chrono::steady_clock::now() >= end)
            return false;
    }
    return true;
}

void work(const std::shared_ptr<Pool> pool)
{
    std::unique_lock<std::mutex> lock(pool->mutex);
    for (;;) {
        // One spinner is enough to take the next listing; the others sleep.
        if (pool->queue.empty() && pool->spinning == 0) {
            ++pool->spinning;
            lock.unlock();
            spinFor(workerSpin, [&] { return pool->queuedCount.load(std::memory_order_relaxed) > 0; });
            lock.lock();
            --pool->spinning;
        }
        if (pool->queue.empty()) {
            ++pool->idle;
            const bool woken = pool->queued.wait_for(lock, idleLifetime, [&] { return !pool->queue.empty(); });
            --pool->idle;
            if (!woken) {
                --pool->threads;
                return;
            }
        }
        const ListingPtr listing = pool->queue.front();
        pool->queue.pop_front();
        pool->queuedCount.store(int(pool->queue.size()), std::memory_order_relaxed);
        listing->running = true;
        listing->steppedAtMs = pool->nowMs();
        pool->running.push_back(listing);
        lock.unlock();

        ListingProgress::steps = &listing->steps;
        bool isFolder = false;
        QVector<FolderListing::ListedFolder> links;
        QVector<FolderListing::ListedFolder> folders =
            FolderListing::subfolders(listing->path, &isFolder, listing->linksApart ? &links : nullptr);
        ListingProgress::steps = nullptr;

        lock.lock();
        pool->finish(listing, std::move(folders), std::move(links), isFolder);
    }
}

// Notes when each running listing last stepped, and starts spare workers while the queue
// waits and too few workers move.
void Pool::watch(qint64 now)
{
    int stalled = 0;
    for (const ListingPtr &listing : running) {
        const quint64 steps = listing->steps.load(std::memory_order_relaxed);
        if (steps != listing->stepsSeen) {
            listing->stepsSeen = steps;
            listing->steppedAtMs = now;
        }
        movedAtMs = std::max(movedAtMs, listing->steppedAtMs);
        if (now - listing->steppedAtMs >= spareAfterMs)
            ++stalled;
    }
    int waiting = int(queue.size()) - idle - spinning;
    while (waiting-- > 0 && threads < maxThreads && threads - stalled < parallel)
        spawn();
}

void Pool::spawn()
{
    ++threads;
    std::thread(work, sharedPool()).detach();
}

void Pool::finish(const ListingPtr &listing, QVector<FolderListing::ListedFolder> folders,
                  QVector<FolderListing::ListedFolder> links, bool isFolder)
{
    listing->found = std::move(folders);
    listing->foundLinks = std::move(links);
    listing->folder = isFolder;
    listing->done.store(true, std::memory_order_release);
    listing->running = false;
    running.erase(std::find(running.begin(), running.end(), listing));
    QHash<QString, ListingPtr> &listings = outstandingOf(listing->linksApart);
    const auto entry = listings.constFind(listing->path);
    if (entry != listings.cend() && *entry == listing)
        listings.erase(entry);
    movedAtMs = nowMs();
    if (awaited == listing.get())
        finished.notify_one();
    if (!listing->abandoned)
        return;
    for (QObject *receiver : qAsConst(receivers)) {
        if (notified.contains(receiver))
            continue;
        notified.append(receiver);
        QCoreApplication::postEvent(receiver, new QEvent(lateListingEvent()));
    }
}

} // namespace

ListingPtr start(const QString &folder, bool linksApart)
{
    const std::shared_ptr<Pool> pool = sharedPool();
    const std::lock_guard<std::mutex> lock(pool->mutex);
    QHash<QString, ListingPtr> &outstanding = pool->outstandingOf(linksApart);
    if (const ListingPtr listing = outstanding.value(folder))
        return listing;
    ++pool->started;
    auto listing = std::make_shared<Listing>(folder, linksApart);
    listing->queuedAtMs = pool->nowMs();
    outstanding.insert(folder, listing);
    pool->queue.push_back(listing);
    pool->queuedCount.store(int(pool->queue.size()), std::memory_order_relaxed);
    // A spinning worker takes the listing without being woken.
    if (pool->idle > 0 && int(pool->queue.size()) > pool->spinning)
        pool->queued.notify_one();
    pool->watch(listing->queuedAtMs);
    return listing;
}

bool wait(const ListingPtr &listing, int patienceMs)
{
    if (spinFor(waiterSpin, [&] { return listing->isDone(); }))
        return true;
    const std::shared_ptr<Pool> pool = sharedPool();
    std::unique_lock<std::mutex> lock(pool->mutex);
    if (listing->abandoned)
        return listing->isDone();
    pool->awaited = listing.get();
    while (!listing->isDone()) {
        const qint64 now = pool->nowMs();
        pool->watch(now);
        // A queued listing waits for the others, as long as they move.
        const qint64 movedAt = listing->running ? listing->steppedAtMs
                                                : std::max(listing->queuedAtMs, pool->movedAtMs);
        const qint64 left = movedAt + patienceMs - now;
        if (left <= 0) {
            listing->abandoned = true;
            break;
        }
        pool->finished.wait_for(lock, std::chrono::milliseconds(std::min(left, spareAfterMs)));
    }
    pool->awaited = nullptr;
    return listing->isDone();
}

quint64 startedCount()
{
    const std::shared_ptr<Pool> pool = sharedPool();
    const std::lock_guard<std::mutex> lock(pool->mutex);
    return pool->started;
}

QEvent::Type lateListingEvent()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void addReceiver(QObject *receiver)
{
    const std::shared_ptr<Pool> pool = sharedPool();
    const std::lock_guard<std::mutex> lock(pool->mutex);
    pool->receivers.append(receiver);
}

// After this, no worker posts to receiver; QObject's destructor removes what was posted.
void removeReceiver(QObject *receiver)
{
    const std::shared_ptr<Pool> pool = sharedPool();
    const std::lock_guard<std::mutex> lock(pool->mutex);
    pool->receivers.removeOne(receiver);
    pool->notified.removeOne(receiver);
}

void acknowledge(QObject *receiver)
{
    const std::shared_ptr<Pool> pool = sharedPool();
    const std::lock_guard<std::mutex> lock(pool->mutex);
    pool->notified.removeOne(receiver);
}

} // namespace ListingWorkers
