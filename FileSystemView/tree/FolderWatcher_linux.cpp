// SPDX-License-Identifier: BSD-3-Clause
#include "FolderWatcher_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// What makes a folder's listing differ: an entry made, removed or renamed, or the folder gone. A
// shown symbolic link is not followed: it may lead into a share, and stays on the tick.
constexpr uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
                                   | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// A lookup of a local folder takes microseconds; one that takes this long waits for a share.
constexpr qint64 stuckAfterMs = 500;

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A folder reached through a link into a share or a FUSE file system, which its path does not
// tell: a watch there hears nothing of what the server changes.
bool isOnSlowFileSystem(const QByteArray &folder)
{
    static const __fsword_t slowTypes[] = {
        0x6969,     // NFS
        0x517b,     // SMB
        0xff534d42, // CIFS
        0xfe534d42, // SMB 2
        0x65735546, // FUSE
        0x01021997, // 9p
        0x00c36400, // Ceph
        0x5346414f, // AFS
        0x73757245, // Coda
        0x564c,     // NCP
    };
    // A folder gone since its watch was taken is heard of by that watch.
    struct statfs info;
    if (statfs(folder.constData(), &info) != 0)
        return false;
    return std::find(std::begin(slowTypes), std::end(slowTypes), info.f_type) != std::end(slowTypes);
}

bool isSymbolicLink(const QByteArray &path)
{
    struct stat info;
    return lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

// Shared by the watcher and its thread; what the mutex guards is said so.
struct FolderWatcher::State
{
    explicit State(QObject *eventReceiver) : receiver(eventReceiver) {}
    ~State()
    {
        if (inotifyFd >= 0)
            close(inotifyFd);
        if (wakeFd >= 0)
            close(wakeFd);
    }
    bool isStuck() const
    {
        const qint64 since = lookingUpSinceMs.load(std::memory_order_relaxed);
        return since >= 0 && nowMs() - since > stuckAfterMs;
    }
    void wake() const
    {
        const uint64_t one = 1;
        if (wakeFd >= 0 && write(wakeFd, &one, sizeof one) < 0) {
            // A full counter wakes the thread as well.
        }
    }

    // Guarded by mutex:
    std::mutex mutex;
    QObject *receiver;
    QStringList wanted;
    quint64 generation = 0;
    QSet<QString> afresh;
    bool quit = false;
    bool started = false;
    QSet<QString> watched;
    QSet<QString> changed;
    bool posted = false;

    // Set before the thread starts, never changed after.
    int inotifyFd = -1;
    int wakeFd = -1;
    std::atomic<qint64> lookingUpSinceMs{-1};
};

namespace {

// The watching thread's own bookkeeping: it alone touches the inotify instance.
class Watching
{
public:
    explicit Watching(std::shared_ptr<FolderWatcher::State> shared) : state(std::move(shared)) {}
    void run();

private:
    // A folder's watch: on the folder itself, or on its nearest ancestor that is there, where
    // only the entry named awaited leads to it.
    struct Watch
    {
        int descriptor = -1;
        QByteArray awaited;
    };

    bool follow();
    void take(const QString &folder);
    int add(const QByteArray &target, int *error);
    void drop(const QString &folder);
    void publish(const QString &folder, bool isWatched);
    void readEvents();
    void handle(const inotify_event &event);
    void deliver();
    void abandon();
    int pollTimeoutMs() const;

    const std::shared_ptr<FolderWatcher::State> state;
    QHash<QString, Watch> watches;
    QHash<int, QSet<QString>> byDescriptor;
    QSet<QString> failed;
    QSet<QString> changed;
    quint64 generation = 0;
    qint64 deliveredAtMs = -FolderWatcher::coalesceMs;
};

void Watching::run()
{
    for (;;) {
        pollfd fds[2] = {{state->wakeFd, POLLIN, 0}, {state->inotifyFd, POLLIN, 0}};
        if (poll(fds, 2, pollTimeoutMs()) < 0 && errno != EINTR) {
            abandon();
            return;
        }
        uint64_t wakes = 0;
        if ((fds[0].revents & POLLIN) && read(state->wakeFd, &wakes, sizeof wakes) < 0) {
            // Another read took the count; nothing is lost.
        }
        if (!follow())
            return;
        if (fds[1].revents & POLLIN)
            readEvents();
        if (!changed.isEmpty() && nowMs() >= deliveredAtMs + FolderWatcher::coalesceMs)
            deliver();
    }
}

// Forever while nothing waits to be delivered; else until its turn.
int Watching::pollTimeoutMs() const
{
    if (changed.isEmpty())
        return -1;
    const qint64 left = deliveredAtMs + FolderWatcher::coalesceMs - nowMs();
    return int(qBound(qint64(0), left, qint64(FolderWatcher::coalesceMs)));
}

// Takes the folders now wanted; false once the watcher is gone.
bool Watching::follow()
{
    QStringList wanted;
    QSet<QString> afresh;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (state->quit)
            return false;
        if (state->generation == generation)
            return true;
        generation = state->generation;
        wanted = state->wanted;
        afresh.swap(state->afresh);
    }
    QSet<QString> wantedSet;
    for (const QString &folder : qAsConst(wanted))
        wantedSet.insert(folder);
    const QStringList held = watches.keys();
    for (const QString &folder : held) {
        if (afresh.contains(folder) || !wantedSet.contains(folder))
            drop(folder);
    }
    failed.intersect(wantedSet);
    failed.subtract(afresh);
    for (const QString &folder : qAsConst(wanted)) {
        if (!watches.contains(folder) && !failed.contains(folder))
            take(folder);
    }
    return true;
}

// A folder that is gone is watched through its nearest ancestor; one that cannot be watched
// (a link, no watches left for this user, no right to read it, a share) stays on the tick.
void Watching::take(const QString &folder)
{
    // The lookups may wait for a share that a link leads into: the watcher tells meanwhile that
    // it is held up.
    state->lookingUpSinceMs.store(nowMs(), std::memory_order_relaxed);
    const auto lookedUp = qScopeGuard([this] { state->lookingUpSinceMs.store(-1, std::memory_order_relaxed); });
    QString target = folder;
    Watch watch;
    for (;;) {
        const QByteArray encoded = QFile::encodeName(target);
        int error = 0;
        watch.descriptor = add(encoded, &error);
        if (watch.descriptor >= 0)
            break;
        const QString parent = QFileInfo(target).path();
        const bool gone = error == ENOENT || (error == ENOTDIR && !isSymbolicLink(encoded));
        if (!gone || parent == target) {
            failed.insert(folder);
            return;
        }
        watch.awaited = QFile::encodeName(QFileInfo(target).fileName());
        target = parent;
    }
    watches.insert(folder, watch);
    byDescriptor[watch.descriptor].insert(folder);
    publish(folder, true);
    changed.insert(folder);
}

int Watching::add(const QByteArray &target, int *error)
{
    int descriptor = inotify_add_watch(state->inotifyFd, target.constData(), watchedEvents);
    *error = errno;
    if (descriptor >= 0 && isOnSlowFileSystem(target)) {
        if (!byDescriptor.contains(descriptor))
            inotify_rm_watch(state->inotifyFd, descriptor);
        descriptor = -1;
        *error = EREMOTE;
    }
    return descriptor;
}

void Watching::drop(const QString &folder)
{
    const Watch watch = watches.take(folder);
    const auto sharing = byDescriptor.find(watch.descriptor);
    if (sharing != byDescriptor.end()) {
        sharing->remove(folder);
        if (sharing->isEmpty()) {
            byDescriptor.erase(sharing);
            inotify_rm_watch(state->inotifyFd, watch.descriptor);
        }
    }
    publish(folder, false);
}

void Watching::publish(const QString &folder, bool isWatched)
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    if (isWatched)
        state->watched.insert(folder);
    else
        state->watched.remove(folder);
}

void Watching::readEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t size = read(state->inotifyFd, buffer, sizeof buffer);
        if (size <= 0)
            return;
        for (ssize_t at = 0; at < size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            handle(*event);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

void Watching::handle(const inotify_event &event)
{
    if (event.mask & IN_Q_OVERFLOW) {
        for (auto watch = watches.cbegin(); watch != watches.cend(); ++watch)
            changed.insert(watch.key());
        return;
    }
    const auto found = byDescriptor.constFind(event.wd);
    if (found == byDescriptor.cend())
        return;
    const bool lost = event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT);
    const QByteArray name = event.len > 0 ? QByteArray(event.name) : QByteArray();
    QStringList retake;
    for (const QString &folder : *found) {
        const QByteArray &awaited = watches.value(folder).awaited;
        if (!lost && !awaited.isEmpty() && name != awaited)
            continue;
        changed.insert(folder);
        if (lost || !awaited.isEmpty())
            retake.append(folder);
    }
    // A watch that followed its folder elsewhere, or an ancestor's whose entry came.
    for (const QString &folder : qAsConst(retake)) {
        drop(folder);
        take(folder);
    }
}

void Watching::deliver()
{
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->changed.unite(changed);
        if (state->receiver && !state->posted) {
            state->posted = true;
            QCoreApplication::postEvent(state->receiver, new QEvent(FolderWatcher::changedEvent()));
        }
    }
    changed.clear();
    deliveredAtMs = nowMs();
}

// Nothing is heard of any more: every folder goes back to the tick.
void Watching::abandon()
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->watched.clear();
}

// False where no watching thread can be had (no inotify instance left for this user, a thread
// limit): every folder then stays on the tick.
bool startWatching(const std::shared_ptr<FolderWatcher::State> &state)
{
    state->inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    state->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state->inotifyFd < 0 || state->wakeFd < 0)
        return false;
    try {
        std::thread([state] { Watching(state).run(); }).detach();
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

} // namespace

FolderWatcher::FolderWatcher(QObject *receiver) : state(std::make_shared<State>(receiver)) {}

// The thread ends once it wakes, and the instance with it: it may be held up in the file system.
FolderWatcher::~FolderWatcher()
{
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->receiver = nullptr;
        state->quit = true;
    }
    state->wake();
}

void FolderWatcher::watch(const QStringList &folders, const QStringList &afresh)
{
    bool start = false;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (afresh.isEmpty() && folders == state->wanted)
            return;
        state->wanted = folders;
        for (const QString &folder : afresh)
            state->afresh.insert(folder);
        ++state->generation;
        start = !state->started && !folders.isEmpty();
        state->started = state->started || start;
    }
    if (start && !startWatching(state))
        return;
    state->wake();
}

QSet<QString> FolderWatcher::watched() const
{
    if (state->isStuck())
        return {};
    // A copy of its own: a set shared between the threads would be changed in place by the
    // watching thread once this one let go of it, which Qt's sharing does not order.
    const std::lock_guard<std::mutex> lock(state->mutex);
    QSet<QString> folders;
    folders.reserve(state->watched.size());
    for (const QString &folder : qAsConst(state->watched))
        folders.insert(folder);
    return folders;
}

QStringList FolderWatcher::takeChanged()
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->posted = false;
    const QStringList folders = state->changed.values();
    state->changed.clear();
    return folders;
}

QEvent::Type FolderWatcher::changedEvent()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
