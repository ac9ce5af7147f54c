// SPDX-License-Identifier: BSD-3-Clause
#ifndef FOLDERREADING_H
#define FOLDERREADING_H

#include <QDateTime>
#include <QEvent>
#include <QString>
#include <QVector>

#include <condition_variable>
#include <memory>
#include <mutex>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

// A row of the file list: one entry of a folder, as read from the disk.
struct FolderEntry
{
    QString name;
    QString path;
    bool isFolder = false;
    qint64 size = 0;
    QDateTime modified;
};

// What reading a path found.
struct FolderContents
{
    bool isFolder = false; // the path is a folder at all
    bool isReadable = false;
    QVector<FolderEntry> entries; // hidden ones, "." and ".." left out
};

/*!
    One folder read on a thread of its own, so that a folder on a share that
    stopped answering holds that thread, never the window. The thread is
    detached: nothing waits for it at exit.

    The receiver gets an event of readEvent() once the reading is done, unless
    it was forgotten first; a receiver forgets its readings before it is
    deleted.
*/
class FolderReading
{
public:
    // Starts reading path; a thread that cannot be started leaves the reading
    // undone for good, as a stalled one is.
    static std::shared_ptr<FolderReading> start(const QString &path, QObject *receiver);
    static QEvent::Type readEvent();

    explicit FolderReading(const QString &folder, QObject *view);

    // Waits at most ms for the end of the reading; true once it is done.
    bool waitFor(int ms);
    bool isDone() const;
    // Complete once isDone().
    const FolderContents &contents() const { return found; }
    // After this, the receiver gets no event of this reading.
    void forget();

    const QString path;

private:
    void read();

    mutable std::mutex mutex;
    std::condition_variable finished;
    QObject *receiver;
    bool done = false;
    FolderContents found;
};

#endif // FOLDERREADING_H
