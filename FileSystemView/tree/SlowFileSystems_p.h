// SPDX-License-Identifier: BSD-3-Clause
#ifndef SLOWFILESYSTEMS_P_H
#define SLOWFILESYSTEMS_P_H

#include <QHash>
#include <QString>
#include <QVector>

/*
    Tells the folders on network shares, FUSE file systems and removable media, which the live
    refresh asks less often, from the folders on local disks. Nothing here touches the folder
    itself, which may be on a share that stopped answering: Linux reads the mount table of
    /proc, Windows asks for the drive's type.
*/
class SlowFileSystems
{
public:
    // Reads the mount table afresh, so that a share mounted since is told.
    void update();
    // Whether a file system was mounted or unmounted over folder or one of its parents at the
    // last update; never on Windows, whose drives the drive poll follows.
    bool isRemounted(const QString &folder) const;
    // The file system that folder lies on when it is a slow one (its mount point, drive or
    // share), or an empty string for a local disk.
    QString slowFileSystemOf(const QString &folder) const;

private:
#ifdef Q_OS_WIN
    // Each drive's answer, asked once between two updates.
    mutable QHash<QChar, bool> slowDrives;
#else
    struct Mount
    {
        QString point;
        bool slow = false;
        bool operator==(const Mount &other) const { return point == other.point && slow == other.slow; }
    };
    QVector<Mount> mounts;
    QVector<Mount> remounted;
#endif
};

#endif // SLOWFILESYSTEMS_P_H
