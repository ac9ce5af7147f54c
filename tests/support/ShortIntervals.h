// SPDX-License-Identifier: BSD-3-Clause
#ifndef SHORTINTERVALS_H
#define SHORTINTERVALS_H

#include "FavoritesIntervals_p.h"

// Saves that wait for the lock and retry briefly, and a watch that settles quickly, while it
// lives: for the tests that are not about the intervals themselves.
struct ShortIntervals
{
    const FavoritesIntervals saved = FavoritesIntervals::current();
    ShortIntervals()
    {
        FavoritesIntervals &intervals = FavoritesIntervals::current();
        intervals.lockWaitMs = 200;
        intervals.retryMs = 100;
        intervals.watchQuietMs = 20;
        intervals.watchLongestWaitMs = 100;
    }
    ~ShortIntervals() { FavoritesIntervals::current() = saved; }
};

#endif // SHORTINTERVALS_H
