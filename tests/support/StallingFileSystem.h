// SPDX-License-Identifier: BSD-3-Clause
#ifndef STALLINGFILESYSTEM_H
#define STALLINGFILESYSTEM_H

#include <QProcess>
#include <QString>

// A folder shown again at a mount point through a FUSE file system of the tests' own
// (tests/stalling_fs.cpp), which stops answering on demand, as a share whose server went away
// does. Unmounted with the object, after everything that waits has been answered.
class StallingFileSystem
{
public:
    StallingFileSystem(const QString &folder, const QString &mountPoint);
    ~StallingFileSystem();
    StallingFileSystem(const StallingFileSystem &) = delete;
    StallingFileSystem &operator=(const StallingFileSystem &) = delete;

    // Empty when mounted; else why not (no FUSE on this system, or no right to mount).
    QString unavailableReason() const { return reason; }
    // From now on every request waits, until answer().
    bool stall();
    // The same, until answer() or for ms at most: a test of something that must not wait ends
    // even when it does.
    bool stallFor(int ms);
    bool answer();
    // The folders opened through the mount point so far.
    qint64 foldersOpened();

private:
    QString command(const char *line);

    QProcess server;
    QString reason;
};

// A share on a stalling file system below the test's root: its folder "share" holds
// inner/deep, and "loop" is empty.
struct StallingShare
{
    explicit StallingShare(const QString &root);

    QString path(const QString &relative) const;

    const QString folder;
    const QString mountPoint;
    StallingFileSystem fs;
};

#endif // STALLINGFILESYSTEM_H
