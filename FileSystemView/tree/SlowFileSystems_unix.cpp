// SPDX-License-Identifier: BSD-3-Clause
#include "SlowFileSystems_p.h"

#include <QFile>

#include <algorithm>

namespace {

// Network file systems, and FUSE (sshfs, rclone, ntfs-3g) whose server may be anywhere.
bool isSlowType(const QByteArray &type)
{
    static const QByteArray network[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p", "afs",
                                         "ceph", "glusterfs", "lustre", "gpfs", "coda", "davfs"};
    if (type.startsWith("fuse"))
        return true;
    for (const QByteArray &name : network) {
        if (type == name)
            return true;
    }
    return false;
}

// The kernel writes a space, tab, newline or backslash of a mount point as \ and three octal digits.
QString decodedMountPoint(const QByteArray &field)
{
    QByteArray point;
    point.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                point.append(char(code));
                i += 3;
                continue;
            }
        }
        point.append(field.at(i));
    }
    return QFile::decodeName(point);
}

bool contains(const QString &mountPoint, const QString &folder)
{
    if (mountPoint == QLatin1String("/"))
        return true;
    return folder.startsWith(mountPoint)
           && (folder.size() == mountPoint.size() || folder.at(mountPoint.size()) == QLatin1Char('/'));
}

} // namespace

void SlowFileSystems::update()
{
    const QVector<Mount> before = std::move(mounts);
    mounts.clear();
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (table.open(QIODevice::ReadOnly)) {
        // Read whole: a file of /proc tells no size, and a line may be longer than a buffer.
        const QList<QByteArray> lines = table.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 3)
                continue;
            mounts.append({decodedMountPoint(fields.at(1)), isSlowType(fields.at(2))});
        }
    }
    remounted.clear();
    if (before.isEmpty())
        return;
    for (const Mount &mount : qAsConst(mounts)) {
        if (!before.contains(mount))
            remounted.append(mount);
    }
    for (const Mount &mount : before) {
        if (!mounts.contains(mount))
            remounted.append(mount);
    }
}

bool SlowFileSystems::isRemounted(const QString &folder) const
{
    return std::any_of(remounted.cbegin(), remounted.cend(),
                       [&folder](const Mount &mount) { return contains(mount.point, folder); });
}

QString SlowFileSystems::slowFileSystemOf(const QString &folder) const
{
    // The last mount over a point is the one seen there.
    const Mount *found = nullptr;
    for (const Mount &mount : mounts) {
        if (contains(mount.point, folder) && (!found || mount.point.size() >= found->point.size()))
            found = &mount;
    }
    return found && found->slow ? found->point : QString();
}
