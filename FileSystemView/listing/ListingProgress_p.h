// SPDX-License-Identifier: BSD-3-Clause
#ifndef LISTINGPROGRESS_P_H
#define LISTINGPROGRESS_P_H

#include <QtGlobal>

#include <atomic>

// The steps of the listing that runs on this thread, counted for the thread that waits for
// it: a listing that goes on stepping is only long, one that stops is stuck in the file system.
namespace ListingProgress {

// The counter of the listing that this thread runs for another one; null where nobody waits.
inline thread_local std::atomic<quint64> *steps = nullptr;

inline void step(std::atomic<quint64> *counter)
{
    if (counter)
        counter->store(counter->load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

inline void step()
{
    step(steps);
}

} // namespace ListingProgress

#endif // LISTINGPROGRESS_P_H
