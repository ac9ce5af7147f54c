// SPDX-License-Identifier: BSD-3-Clause
#ifndef FAVORITESINTERVALS_P_H
#define FAVORITESINTERVALS_P_H

// How long saves wait for the lock, how soon they are tried again and how long the watch lets a
// burst of changes settle, in one place: the tests shorten them.
struct FavoritesIntervals
{
    // Long enough for every other panel to finish a save. The tests' helpers judge an
    // addition that took longer by the default.
    static constexpr int defaultLockWaitMs = 2000;
    int lockWaitMs = defaultLockWaitMs;
    int retryMs = 3000;
    // A burst of changes is taken in once it has been quiet this long, or once it has lasted
    // the longest, so that a panel follows a steady stream of saves elsewhere.
    int watchQuietMs = 100;
    int watchLongestWaitMs = 500;

    static FavoritesIntervals &current()
    {
        static FavoritesIntervals intervals;
        return intervals;
    }
};

#endif // FAVORITESINTERVALS_P_H
