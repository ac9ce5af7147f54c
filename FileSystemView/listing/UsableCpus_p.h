// SPDX-License-Identifier: BSD-3-Clause
#ifndef USABLECPUS_P_H
#define USABLECPUS_P_H

namespace UsableCpus {

// The processors this process may run on: those of its affinity mask, and on Linux no more
// than its cgroup's CPU quota allows (a container's limit); at least 1. Unlike
// QThread::idealThreadCount(), which counts the machine's.
int count();

} // namespace UsableCpus

#endif // USABLECPUS_P_H
