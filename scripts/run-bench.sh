#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the project in Release and runs the panel's benchmark, which makes its own fixtures
# in a temporary folder and prints medians and ratios.
#   scripts/run-bench.sh [--cores N] [REPETITIONS [CASES]]
# --cores N runs it on the first N of the CPUs this script may use (taskset), as CI and small
# machines see it. REPETITIONS defaults to 5; CASES, the letters of the cases to run (such as
# "adg"; "i" for the idle wake-ups of a shown panel over a minute), to all. BUILD_DIR and JOBS
# override the build folder and its jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

cores=
if [ "${1:-}" = "--cores" ]; then
    cores=${2:?--cores needs a number}
    shift 2
fi

scripts/install-deps.sh
build_dir=${BUILD_DIR:-build/bench}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target fsv-bench >/dev/null

pin=()
if [ -n "$cores" ]; then
    # The CPUs of this process's affinity mask, one per line, ranges expanded.
    allowed=$(grep Cpus_allowed_list /proc/self/status | cut -f2 | tr ',' '\n' |
              awk -F- '{ for (cpu = $1; cpu <= ($2 == "" ? $1 : $2); ++cpu) print cpu }')
    chosen=$(echo "$allowed" | head -n "$cores" | paste -sd,)
    [ "$(echo "$chosen" | tr ',' '\n' | wc -l)" -eq "$cores" ] || {
        echo "run-bench.sh: only $(echo "$allowed" | wc -l) CPUs usable here, not $cores" >&2
        exit 1
    }
    pin=(taskset -c "$chosen")
fi
QT_QPA_PLATFORM=offscreen "${pin[@]}" "$build_dir/bench/fsv-bench" "$@"
