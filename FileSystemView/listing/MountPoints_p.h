// SPDX-License-Identifier: BSD-3-Clause
#ifndef MOUNTPOINTS_P_H
#define MOUNTPOINTS_P_H

#include <QString>
#include <QStringList>

/*
    Which file system a path lies on, told from the path alone: nothing on that file system is
    read, so a stalled one cannot hold the question. On Linux the mount point, from
    /proc/self/mountinfo as reread() last read it; on Windows the drive or the share
    (\\server\share); elsewhere the path's first folder. A link is counted on the file system
    that holds the link. Not thread-safe: its user serializes the calls.
*/
class MountPoints
{
public:
    QString of(const QString &path);
    // Reads the mount table again; each reading has a generation of its own, so that what was
    // told from an older one can be told again.
    void reread();
    int generation() const { return readings; }

private:
    QStringList points; // longest first
    int readings = 0;
};

#endif // MOUNTPOINTS_P_H
