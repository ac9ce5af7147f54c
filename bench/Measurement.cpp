// SPDX-License-Identifier: BSD-3-Clause
#include "Measurement.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

RunTimer::RunTimer()
    : switchesAtStart(contextSwitches())
    , cpuAtStart(processCpuMs())
{
    wall.start();
}

void RunTimer::finish(Run *run) const
{
    run->ms = elapsedMs(wall);
    run->cpuMs = processCpuMs() - cpuAtStart;
    run->switches = contextSwitches() - switchesAtStart;
}

// Reduces samples to their median, trims the heap before reading resident memory, and turns timer
// nanoseconds into milliseconds.
double median(QVector<double> values)
{
    if (values.isEmpty())
        return qQNaN();
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    // Sorted samples 1, 2, 4, 10 give (2 + 4) / 2 = 3.
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

qint64 heapBytesInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return qint64(heap.uordblks + heap.hblkhd);
}

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

double processCpuMs()
{
    timespec time = {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
}

namespace {

QStringList threadIds()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

bool othersAsleep()
{
    const QString self = QString::number(::syscall(SYS_gettid));
    const QStringList threads = threadIds();
    for (const QString &thread : threads) {
        if (thread == self)
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The state follows the command name, which is in parentheses and may hold anything.
        const QByteArray line = stat.readAll();
        const int end = line.lastIndexOf(')');
        if (end < 0 || line.size() < end + 3)
            continue;
        if (line.at(end + 2) != 'S')
            return false;
    }
    return true;
}

// The process's own count, which keeps those of threads that ended (an idle worker does).
qint64 contextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_nvcsw) + qint64(usage.ru_nivcsw);
}
