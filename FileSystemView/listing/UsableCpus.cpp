// SPDX-License-Identifier: BSD-3-Clause
#include "UsableCpus_p.h"

#include <QThread>
#include <QtGlobal>

#include <algorithm>

#if defined(Q_OS_LINUX)
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <string>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace {

#if defined(Q_OS_LINUX)

int affinityCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : QThread::idealThreadCount();
}

// quota over period, rounded up; 0 for no limit.
int quotaCpus(double quota, double period)
{
    return quota > 0 && period > 0 ? std::max(1, int(std::ceil(quota / period))) : 0;
}

// cgroup v2: "max 100000" or "<quota> <period>" in cpu.max.
int cgroup2Cpus(const std::string &folder)
{
    std::ifstream file(folder + "/cpu.max");
    std::string quota;
    double period = 0;
    if (!(file >> quota >> period) || quota == "max")
        return 0;
    return quotaCpus(std::strtod(quota.c_str(), nullptr), period);
}

// cgroup v1: cpu.cfs_quota_us is -1 without a limit.
int cgroup1Cpus(const std::string &folder)
{
    std::ifstream quotaFile(folder + "/cpu.cfs_quota_us");
    std::ifstream periodFile(folder + "/cpu.cfs_period_us");
    double quota = 0;
    double period = 0;
    if (!(quotaFile >> quota) || !(periodFile >> period))
        return 0;
    return quotaCpus(quota, period);
}

int lowerLimit(int limit, int found)
{
    return found > 0 && (limit == 0 || found < limit) ? found : limit;
}

// The tightest quota of the process's cgroup and the groups above it; 0 for none. A container
// sees its own group as the root of the hierarchy, so the root is read too.
int cgroupCpus()
{
    std::ifstream groups("/proc/self/cgroup");
    int limit = 0;
    for (std::string line; std::getline(groups, line);) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string group = line.substr(second + 1);
        const bool v2 = controllers.empty();
        std::string root;
        if (v2) {
            root = "/sys/fs/cgroup";
        } else if ((',' + controllers + ',').find(",cpu,") != std::string::npos) {
            root = "/sys/fs/cgroup/" + controllers;
        } else {
            continue;
        }
        for (;;) {
            const std::string folder = root + (group == "/" ? std::string() : group);
            limit = lowerLimit(limit, v2 ? cgroup2Cpus(folder) : cgroup1Cpus(folder));
            if (group.empty() || group == "/")
                break;
            group.erase(std::max<std::string::size_type>(group.rfind('/'), 1));
        }
    }
    return limit;
}

#endif

} // namespace

namespace UsableCpus {

int count()
{
#if defined(Q_OS_LINUX)
    return std::max(1, lowerLimit(affinityCpus(), cgroupCpus()));
#elif defined(Q_OS_WIN)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0)
        return std::max(1, QThread::idealThreadCount());
    int cpus = 0;
    for (; process; process &= process - 1)
        ++cpus;
    return cpus;
#else
    return std::max(1, QThread::idealThreadCount());
#endif
}

} // namespace UsableCpus
