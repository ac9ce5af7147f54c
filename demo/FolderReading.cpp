// SPDX-License-Identifier: BSD-3-Clause
#include "FolderReading.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <system_error>
#include <thread>

namespace {

FolderContents readContents(const QString &path)
{
    FolderContents contents;
    const QDir folder(path);
    contents.isFolder = QFileInfo(path).isDir();
    if (!contents.isFolder)
        return contents;
    contents.isReadable = folder.isReadable();
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
    contents.entries.reserve(entries.size());
    for (const QFileInfo &entry : entries)
        contents.entries.append({entry.fileName(), entry.absoluteFilePath(), entry.isDir(), entry.size(),
                                 entry.lastModified()});
    return contents;
}

} // namespace

FolderReading::FolderReading(const QString &folder, QObject *view)
    : path(folder)
    , receiver(view)
{
}

std::shared_ptr<FolderReading> FolderReading::start(const QString &path, QObject *receiver)
{
    auto reading = std::make_shared<FolderReading>(path, receiver);
    try {
        std::thread([reading] { reading->read(); }).detach();
    } catch (const std::system_error &) {
        // Out of threads (a process or container limit): the window must not end for it.
    }
    return reading;
}

QEvent::Type FolderReading::readEvent()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool FolderReading::waitFor(int ms)
{
    std::unique_lock<std::mutex> lock(mutex);
    return finished.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done; });
}

bool FolderReading::isDone() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return done;
}

void FolderReading::forget()
{
    const std::lock_guard<std::mutex> lock(mutex);
    receiver = nullptr;
}

void FolderReading::read()
{
    FolderContents contents = readContents(path);
    const std::lock_guard<std::mutex> lock(mutex);
    found = std::move(contents);
    done = true;
    finished.notify_all();
    // Under the lock: forget() cannot return while the receiver is being posted to.
    if (receiver)
        QCoreApplication::postEvent(receiver, new QEvent(readEvent()));
}
