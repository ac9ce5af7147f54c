// SPDX-License-Identifier: BSD-3-Clause
#include "Measurement.h"

#include "ResidentSize.h"

#include <algorithm>
#include <malloc.h>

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

qint64 settledResidentBytes()
{
    malloc_trim(0);
    return residentBytes();
}

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}
