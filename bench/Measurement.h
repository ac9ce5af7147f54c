// SPDX-License-Identifier: BSD-3-Clause
#ifndef MEASUREMENT_H
#define MEASUREMENT_H

#include <QtGlobal>
#include <QVector>

#include <QElapsedTimer>

// One run of one variant of a case: how long it took, the processor time and the context
// switches of all the process's threads meanwhile, and how many folders it found, so that the
// variants can be seen to do the same work.
struct Run
{
    double ms = 0;
    double cpuMs = 0;
    qint64 switches = 0;
    qint64 folders = 0;
};

// Times a run from its construction: finish() stores the wall and processor times and the
// context switches so far. Neither time covers the reading of the switches.
class RunTimer
{
public:
    RunTimer();
    void finish(Run *run) const;

private:
    qint64 switchesAtStart;
    double cpuAtStart;
    QElapsedTimer wall;
};

double median(QVector<double> values);
// The heap memory the process has allocated and not freed, in every arena: unlike the resident
// set, it does not move when freed memory or an ended thread's stack goes back to the system.
qint64 heapBytesInUse();
double elapsedMs(const QElapsedTimer &timer);
// The processor time of every thread of the process so far.
double processCpuMs();
// Whether every thread of the process but the calling one sleeps: no worker is listing.
bool othersAsleep();
// The context switches of every thread of the process so far, ended ones too: each one a wake-up
// or a preemption.
qint64 contextSwitches();

#endif // MEASUREMENT_H
