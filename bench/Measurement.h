// SPDX-License-Identifier: BSD-3-Clause
#ifndef MEASUREMENT_H
#define MEASUREMENT_H

#include <QtGlobal>
#include <QVector>

#include <QElapsedTimer>

// One run of one variant of a case: how long it took and how many folders it found,
// so that the variants can be seen to do the same work.
struct Run
{
    double ms = 0;
    qint64 folders = 0;
};

double median(QVector<double> values);
// The resident set of the process after returning freed heap memory to the system.
qint64 settledResidentBytes();
double elapsedMs(const QElapsedTimer &timer);

#endif // MEASUREMENT_H
