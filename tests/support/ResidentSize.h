// SPDX-License-Identifier: BSD-3-Clause
#ifndef RESIDENTSIZE_H
#define RESIDENTSIZE_H

#include <QFile>
#include <QList>

#include <unistd.h>

// The process's resident set size in bytes, from /proc/self/statm; 0 where that is unreadable.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

inline double inMiB(qint64 bytes)
{
    return bytes / (1024.0 * 1024.0);
}

#endif // RESIDENTSIZE_H
