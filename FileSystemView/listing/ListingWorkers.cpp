// SPDX-License-Identifier: BSD-3-Clause
#include "ListingWorkers_p.h"
#include "ListingProgress_p.h"
#include "MountPoints_p.h"
#include "UsableCpus_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <immintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ListingWorkers {
namespace {

// A worker that finds nothing to list for this long ends.
constexpr auto idleLifetime = std::chrono::seconds(10);
// A listing that has not stepped for this long is stalled: it holds its worker, and the
// listings queued behind it get another one, so that no folder waits for a stalled one.
constexpr qint64 stalledAfterMs = 20;
// Every stalled listing keeps its thread until its file system answers. One file system holds
// no more than this many threads (its further listings wait in the queue, the others pass
// them), and all of them together no more than maxStalled: past that, the queue waits for one of
// them. Either way some workers are kept for folders that answer.
constexpr int stalledPerFileSystem = 8;
constexpr int maxStalled = 64;
// An idle worker is woken once this many listings wait, or once the GUI thread waits for one
// of them: a worker woken for each listing would spend more on its wake-ups than on the
// listing of a small folder.
constexpr std::size_t wakeBatch = 8;
// The GUI thread that waits for a listing is woken once it is done and nothing more may run, or
// this many more are done, or handOverLag has passed (or, while every worker is in a long
// listing, once the next is done, at most stalledAfterMs later): a walk then takes the listings
// that came meanwhile in one go, where a wake-up for each would cost more than the listing of a
// small folder.
constexpr quint64 handOverBatch = 128;
constexpr auto handOverLag = std::chrono::milliseconds(1);

// A listing with what the workers keep about it, guarded by their lock but for the result,
// which isDone() publishes, and the steps, which the worker counts as it reads.
struct Job : Listing
{
    Job(const QString &path, bool keepLinksApart) : Listing(path, keepLinksApart) {}

    void setResult(QVector<FolderListing::ListedFolder> folders, QVector<FolderListing::ListedFolder> links,
                   bool isFolder)
    {
        found = std::move(folders);
        foundLinks = std::move(links);
        isDir = isFolder;
        done.store(true, std::memory_order_release);
    }

    std::atomic<quint64> steps{0};
    bool running = false;
    bool stalled = false;
    bool abandoned = false; // waited for in vain: nobody waits for it again
    quint64 stepsSeen = 0;
    qint64 queuedAtMs = 0;
    qint64 steppedAtMs = 0;
    // Told once a listing stalls, which is when it matters, from the latest mount table.
    QString fileSystem;
    int mountTable = 0;
};

using JobPtr = std::shared_ptr<Job>;

// The pool's lock is held for a fraction of a microsecond at a time, where a sleep and a wake-up
// cost tens of them: a thread that finds it held tries again for about as long as it is held
// before it sleeps for it.
constexpr int lockTries = 64;

void lockSoon(std::unique_lock<std::mutex> &lock)
{
    for (int tried = 0; tried < lockTries; ++tried) {
        if (lock.try_lock())
            return;
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
        _mm_pause();
#endif
    }
    lock.lock();
}

std::unique_lock<std::mutex> lockSoon(std::mutex &mutex)
{
    std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
    lockSoon(lock);
    return lock;
}

struct Pool
{
    Pool() { clock.start(); }

    qint64 nowMs() const { return clock.elapsed(); }
    const QString &fileSystemOf(Job &job);
    bool mayRun(Job &job);
    int runnableCount();
    JobPtr takeRunnable();
    void watch(qint64 now);
    void stall(Job &job);
    void unstall(Job &job);
    bool spawn();
    bool handOverDue();
    // The outstanding listing of folder, or a new one queued for it, as isNew tells.
    JobPtr listingOf(const QString &folder, bool linksApart, bool *isNew = nullptr);
    // Queues job, made beforehand, as the outstanding listing of its folder.
    void enqueue(JobPtr *outstandingSlot, const JobPtr &job, qint64 now);
    void finish(const JobPtr &job, QVector<FolderListing::ListedFolder> folders,
                QVector<FolderListing::ListedFolder> links, bool isFolder);
    QHash<QString, JobPtr> &outstandingOf(bool linksApart)
    {
        return linksApart ? outstandingLinksApart : outstanding;
    }

    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable finished;
    std::deque<JobPtr> queue;
    QHash<QString, JobPtr> outstanding;
    QHash<QString, JobPtr> outstandingLinksApart;
    std::vector<JobPtr> running;
    QHash<QString, int> stalledOn; // stalled listings per file system
    MountPoints mountPoints;
    QVector<QObject *> receivers;
    QVector<QObject *> notified;
    const Job *awaited = nullptr;
    quint64 finishedCount = 0;
    quint64 awaitedDoneAt = 0; // finishedCount when the awaited listing was done
    std::chrono::steady_clock::time_point awaitedDoneTime;
    bool handedOver = false;   // the GUI thread was told that it may take the awaited listing
    int threads = 0;
    int idle = 0;
    int stalled = 0;
    qint64 movedAtMs = 0; // the latest step or end of any listing
    quint64 started = 0;
    // One per processor: the thread that waits for them mostly sleeps meanwhile. More would
    // only take processors from each other, and from the GUI thread.
    const int parallel = qBound(1, UsableCpus::count(), 4);
    QElapsedTimer clock;
};

// Shared with every worker, which keeps it alive for as long as it runs, after exit() too.
std::shared_ptr<Pool> sharedPool()
{
    static const std::shared_ptr<Pool> pool = std::make_shared<Pool>();
    return pool;
}

void work(const std::shared_ptr<Pool> pool)
{
    std::unique_lock<std::mutex> lock(pool->mutex);
    for (;;) {
        const JobPtr job = pool->takeRunnable();
        if (!job) {
            ++pool->idle;
            const bool woken = pool->queued.wait_for(lock, idleLifetime, [&] { return pool->runnableCount() > 0; });
            --pool->idle;
            if (!woken) {
                --pool->threads;
                return;
            }
            continue;
        }
        job->running = true;
        job->steppedAtMs = pool->nowMs();
        pool->running.push_back(job);
        lock.unlock();

        ListingProgress::steps = &job->steps;
        bool isFolder = false;
        QVector<FolderListing::ListedFolder> links;
        QVector<FolderListing::ListedFolder> folders =
            FolderListing::subfolders(job->path(), &isFolder, job->hasLinksApart() ? &links : nullptr);
        ListingProgress::steps = nullptr;

        lockSoon(lock);
        pool->finish(job, std::move(folders), std::move(links), isFolder);
    }
}

const QString &Pool::fileSystemOf(Job &job)
{
    // A stalled listing stays counted where it was counted.
    if (!job.stalled && job.mountTable != mountPoints.generation()) {
        job.fileSystem = mountPoints.of(job.path());
        job.mountTable = mountPoints.generation();
    }
    return job.fileSystem;
}

// A listing waits while its file system holds as many stalled listings as it may.
bool Pool::mayRun(Job &job)
{
    return stalled == 0 || stalledOn.value(fileSystemOf(job)) < stalledPerFileSystem;
}

int Pool::runnableCount()
{
    if (stalled == 0)
        return int(queue.size());
    return int(std::count_if(queue.begin(), queue.end(), [this](const JobPtr &job) { return mayRun(*job); }));
}

JobPtr Pool::takeRunnable()
{
    const auto found = std::find_if(queue.begin(), queue.end(), [this](const JobPtr &job) { return mayRun(*job); });
    if (found == queue.end())
        return JobPtr();
    const JobPtr job = *found;
    queue.erase(found);
    return job;
}

// Notes when each running listing last stepped and which ones stalled, and starts workers
// while listings that may run wait and too few workers move.
void Pool::watch(qint64 now)
{
    for (const JobPtr &job : running) {
        const quint64 steps = job->steps.load(std::memory_order_relaxed);
        if (steps != job->stepsSeen) {
            job->stepsSeen = steps;
            job->steppedAtMs = now;
            unstall(*job);
        }
        movedAtMs = std::max(movedAtMs, job->steppedAtMs);
        if (!job->stalled && now - job->steppedAtMs >= stalledAfterMs)
            stall(*job);
    }
    int waiting = runnableCount() - idle;
    while (waiting-- > 0 && threads - stalled < parallel && threads < maxStalled + parallel && spawn()) {
    }
}

void Pool::stall(Job &job)
{
    // A share mounted a moment ago is told apart from the folder that holds its mount point.
    mountPoints.reread();
    ++stalledOn[fileSystemOf(job)];
    job.stalled = true;
    ++stalled;
}

void Pool::unstall(Job &job)
{
    if (!job.stalled)
        return;
    job.stalled = false;
    --stalled;
    const auto count = stalledOn.find(job.fileSystem);
    if (--*count == 0)
        stalledOn.erase(count);
    // The listings of its file system that waited behind it may run now.
    queued.notify_all();
}

// False when no thread could be started (a process or container limit): the listings wait
// for the next chance, and those waited for run out their patience as stalled ones do.
bool Pool::spawn()
{
    ++threads;
    try {
        std::thread(work, sharedPool()).detach();
    } catch (const std::system_error &) {
        --threads;
        return false;
    }
    return true;
}

void Pool::finish(const JobPtr &job, QVector<FolderListing::ListedFolder> folders,
                  QVector<FolderListing::ListedFolder> links, bool isFolder)
{
    job->setResult(std::move(folders), std::move(links), isFolder);
    job->running = false;
    unstall(*job);
    running.erase(std::find(running.begin(), running.end(), job));
    QHash<QString, JobPtr> &jobs = outstandingOf(job->hasLinksApart());
    const auto entry = jobs.constFind(job->path());
    if (entry != jobs.cend() && *entry == job)
        jobs.erase(entry);
    movedAtMs = nowMs();
    ++finishedCount;
    if (awaited == job.get()) {
        awaitedDoneAt = finishedCount;
        awaitedDoneTime = std::chrono::steady_clock::now();
    }
    if (awaited && awaited->isDone() && !handedOver && handOverDue()) {
        handedOver = true;
        finished.notify_one();
    }
    if (!job->abandoned)
        return;
    for (QObject *receiver : qAsConst(receivers)) {
        if (notified.contains(receiver))
            continue;
        notified.append(receiver);
        QCoreApplication::postEvent(receiver, new QEvent(lateListingEvent()));
    }
}

// Whether the GUI thread, whose listing is done, should take it now rather than wait for the
// next ones of its walk to be done too.
bool Pool::handOverDue()
{
    return runnableCount() == 0 || finishedCount - awaitedDoneAt >= handOverBatch
        || std::chrono::steady_clock::now() - awaitedDoneTime >= handOverLag;
}

JobPtr Pool::listingOf(const QString &folder, bool linksApart, bool *isNew)
{
    JobPtr &slot = outstandingOf(linksApart)[folder];
    if (isNew)
        *isNew = !slot;
    if (!slot)
        enqueue(&slot, std::make_shared<Job>(folder, linksApart), nowMs());
    return slot;
}

void Pool::enqueue(JobPtr *outstandingSlot, const JobPtr &job, qint64 now)
{
    ++started;
    job->queuedAtMs = now;
    *outstandingSlot = job;
    queue.push_back(job);
}

} // namespace

ListingPtr start(const QString &folder, bool linksApart)
{
    const std::shared_ptr<Pool> pool = sharedPool();
    const auto lock = lockSoon(pool->mutex);
    bool isNew = false;
    const JobPtr job = pool->listingOf(folder, linksApart, &isNew);
    if (!isNew)
        return job;
    if (pool->idle > 0 && pool->queue.size() >= wakeBatch)
        pool->queued.notify_one();
    pool->watch(job->queuedAtMs);
    return job;
}

QVector<ListingPtr> start(const QStringList &folders)
{
    if (folders.isEmpty())
        return {};
    const std::shared_ptr<Pool> pool = sharedPool();
    // Made before the lock is taken, which the workers wait for meanwhile; those of folders that
    // are outstanding already go unused.
    std::vector<JobPtr> made;
    made.reserve(std::size_t(folders.size()));
    for (const QString &folder : folders)
        made.push_back(std::make_shared<Job>(folder, false));
    QVector<ListingPtr> listings;
    listings.reserve(folders.size());
    const auto lock = lockSoon(pool->mutex);
    const qint64 now = pool->nowMs();
    for (const JobPtr &job : made) {
        JobPtr &outstanding = pool->outstanding[job->path()];
        if (!outstanding)
            pool->enqueue(&outstanding, job, now);
        listings.append(outstanding);
    }
    if (pool->idle > 0 && pool->queue.size() >= wakeBatch)
        pool->queued.notify_all();
    pool->watch(now);
    return listings;
}

QVector<ListingPtr> startUnwaited(const QStringList &folders)
{
    const std::shared_ptr<Pool> pool = sharedPool();
    const std::lock_guard<std::mutex> lock(pool->mutex);
    QVector<ListingPtr> listings;
    listings.reserve(folders.size());
    for (const QString &folder : folders) {
        const JobPtr job = pool->listingOf(folder, false);
        job->abandoned = true;
        listings.append(job);
    }
    // The one worker woken takes the others' listings too, one after the other. Nobody waits for
    // these listings, so nobody else tells that one of them stalled: on each call, an empty one
    // too, those queued behind it take an idle worker, or a spare.
    if (pool->idle > 0 && pool->runnableCount() > 0)
        pool->queued.notify_one();
    else
        pool->watch(pool->nowMs());
    return listings;
}

bool wait(const ListingPtr &listing, int patienceMs)
{
    if (listing->isDone())
        return true;
    const std::shared_ptr<Pool> pool = sharedPool();
    std::unique_lock<std::mutex> lock = lockSoon(pool->mutex);
    // Outstanding until it is done: the one listing of its path.
    const JobPtr job = pool->outstandingOf(listing->hasLinksApart()).value(listing->path());
    if (job.get() != listing.get() || job->abandoned)
        return listing->isDone();
    pool->awaited = job.get();
    pool->handedOver = false;
    if (!job->running && pool->idle > 0)
        pool->queued.notify_all();
    while (!job->isDone()) {
        const qint64 now = pool->nowMs();
        pool->watch(now);
        // A queued listing waits for the others, as long as they move; one held back behind
        // the stalled listings of its file system only for its patience.
        qint64 movedAt = job->steppedAtMs;
        if (!job->running)
            movedAt = pool->mayRun(*job) ? std::max(job->queuedAtMs, pool->movedAtMs) : job->queuedAtMs;
        const qint64 left = movedAt + patienceMs - now;
        if (left <= 0) {
            job->abandoned = true;
            break;
        }
        pool->finished.wait_for(lock, std::chrono::milliseconds(std::min(left, stalledAfterMs)));
    }
    // Woken before its listing was handed over, it waits on as the workers would have.
    if (job->isDone()) {
        const auto due = pool->awaitedDoneTime + handOverLag;
        while (!pool->handedOver && !pool->handOverDue()
               && pool->finished.wait_until(lock, due) == std::cv_status::no_timeout) {
        }
    }
    pool->awaited = nullptr;
    return job->isDone();
}

quint64 startedCount()
{
    const std::shared_ptr<Pool> pool = sharedPool();
    const std::lock_guard<std::mutex> lock(pool->mutex);
    return pool->started;
}

int threadCount()
{
    const std::shared_ptr<Pool> pool = sharedPool();
    const std::lock_guard<std::mutex> lock(pool->mutex);
    return pool->threads;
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
