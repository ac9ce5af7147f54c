// SPDX-License-Identifier: BSD-3-Clause
#ifndef FOLDERWATCHER_P_H
#define FOLDERWATCHER_P_H

#include <QEvent>
#include <QSet>
#include <QStringList>

#include <memory>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

/*
    Tells which of a set of local folders changed (an entry made, removed or renamed in one, or
    the folder itself gone), so that the live refresh lists them again only then. On Linux,
    inotify on a thread of its own: that thread alone looks the folders up, which may block on a
    link into a share that stopped answering, so nothing here ever waits for it; it is detached
    and joined by nobody. A folder that is gone is heard of through its nearest ancestor that is
    there. Elsewhere nothing is watched (on Windows a notification handle keeps a folder's
    parents from being renamed), and every folder stays on the drive poll's tick.
*/
class FolderWatcher
{
public:
    // Changes of one folder reach the receiver at most this often.
    static constexpr int coalesceMs = 150;

    // The receiver gets changedEvent() once folders changed, and calls takeChanged().
    explicit FolderWatcher(QObject *receiver);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher &) = delete;
    FolderWatcher &operator=(const FolderWatcher &) = delete;

    // Watches these folders from now on, and no others; those of afresh get their watch taken
    // again, as a mount over a watched folder hides what was watched.
    void watch(const QStringList &folders, const QStringList &afresh = QStringList());
    // The folders whose watch is in place: none while the watching thread is held up in the
    // file system, so that they all fall back to the tick.
    QSet<QString> watched() const;
    // The watched folders that changed since the last call; a folder whose watch has just
    // been taken counts as changed, as it may have changed before.
    QStringList takeChanged();

    static QEvent::Type changedEvent();

    struct State;

private:
    std::shared_ptr<State> state;
};

#endif // FOLDERWATCHER_P_H
