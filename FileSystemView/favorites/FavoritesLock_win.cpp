// SPDX-License-Identifier: BSD-3-Clause
#include "FavoritesLock_p.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <qt_windows.h>

namespace {

constexpr unsigned long pauseMs = 1;

enum class Attempt { locked, busy, impossible };

const wchar_t *nativeName(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

// Without FILE_SHARE_DELETE the file cannot be removed while anybody has it open, so every
// process that opens it locks the same file.
Attempt tryLock(const QString &path, HANDLE *file)
{
    *file = ::CreateFileW(nativeName(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (*file == INVALID_HANDLE_VALUE) {
        // A holder may be removing it at this moment.
        const DWORD error = ::GetLastError();
        return error == ERROR_SHARING_VIOLATION || (error == ERROR_ACCESS_DENIED && QFileInfo::exists(path))
            ? Attempt::busy : Attempt::impossible;
    }
    if (::GetFileType(*file) != FILE_TYPE_DISK) {
        ::CloseHandle(*file);
        return Attempt::impossible;
    }
    OVERLAPPED start = {};
    if (::LockFileEx(*file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start))
        return Attempt::locked;
    const DWORD error = ::GetLastError();
    ::CloseHandle(*file);
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Attempt::busy : Attempt::impossible;
}

} // namespace

FavoritesLock::FavoritesLock(const QString &filePath, int timeoutMs)
    : path(QDir::toNativeSeparators(filePath + QLatin1String(".favorites-lock")))
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        HANDLE file = INVALID_HANDLE_VALUE;
        const Attempt attempt = tryLock(path, &file);
        if (attempt == Attempt::locked)
            handle = reinterpret_cast<qintptr>(file);
        unavailable = attempt == Attempt::impossible;
        if (attempt != Attempt::busy || clock.hasExpired(timeoutMs))
            return;
        QThread::msleep(pauseMs);
    }
}

FavoritesLock::~FavoritesLock()
{
    if (!isHeld())
        return;
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    OVERLAPPED start = {};
    ::UnlockFileEx(file, 0, 1, 0, &start);
    ::CloseHandle(file);
    // Fails while another process has it open, which then locks it next.
    ::DeleteFileW(nativeName(path));
}

namespace SettingsLockFiles {

// Windows has no FIFO that a name in a folder could stand for.
bool maySettingsLock(const QString &filePath)
{
    Q_UNUSED(filePath)
    return true;
}

// A live writer keeps its lock file open from the file's creation on, and shares it for reading
// only: Windows refuses to delete it until the writer's handle is closed, by the writer or by
// its death. So deleting an empty one succeeds only when it was left behind.
void removeAbandoned(const QString &filePath)
{
    for (const char *suffix : suffixes) {
        const QString lockName = QDir::toNativeSeparators(filePath + QLatin1String(suffix));
        const QFileInfo lock(lockName);
        if (lock.isFile() && !lock.isSymLink() && lock.size() == 0)
            ::DeleteFileW(nativeName(lockName));
    }
}

} // namespace SettingsLockFiles
