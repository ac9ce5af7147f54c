// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesFileAccess_p.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <windows.h>

namespace {

constexpr unsigned long pauseMs = 1;

enum class Attempt { locked, busy, impossible };

// Without FILE_SHARE_DELETE the file cannot be removed while anybody has it open, so every
// process that opens it locks the same file.
Attempt tryLock(const QString &path, HANDLE *file)
{
    *file = ::CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (*file == INVALID_HANDLE_VALUE) {
        // A holder may be removing it at this moment.
        const DWORD error = ::GetLastError();
        return error == ERROR_SHARING_VIOLATION || (error == ERROR_ACCESS_DENIED && QFileInfo::exists(path))
            ? Attempt::busy : Attempt::impossible;
    }
    OVERLAPPED start = {};
    if (::LockFileEx(*file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start))
        return Attempt::locked;
    const DWORD error = ::GetLastError();
    ::CloseHandle(*file);
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Attempt::busy : Attempt::impossible;
}

} // namespace

namespace FavoritesFileAccess {

QByteArray readRegularFile(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxBytes)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.read(maxBytes + 1);
    return bytes.size() > maxBytes || file.error() != QFileDevice::NoError ? QByteArray() : bytes;
}

FileLock::FileLock(const QString &lockPath, int timeoutMs)
    : path(lockPath)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        HANDLE file = INVALID_HANDLE_VALUE;
        const Attempt attempt = tryLock(path, &file);
        if (attempt == Attempt::locked)
            handle = reinterpret_cast<qintptr>(file);
        if (attempt != Attempt::busy || clock.hasExpired(timeoutMs))
            return;
        QThread::msleep(pauseMs);
    }
}

FileLock::~FileLock()
{
    if (!isLocked())
        return;
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    OVERLAPPED start = {};
    ::UnlockFileEx(file, 0, 1, 0, &start);
    ::CloseHandle(file);
    // Fails while another process has it open, which then locks it next.
    ::DeleteFileW(reinterpret_cast<const wchar_t *>(path.utf16()));
}

} // namespace FavoritesFileAccess
