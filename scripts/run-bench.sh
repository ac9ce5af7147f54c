#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the project in Release and runs the panel's benchmark, which makes its own fixtures
# in a temporary folder and prints medians and ratios. Arguments go to the benchmark: the
# number of repetitions (default 5). BUILD_DIR and JOBS override the build folder and its jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build_dir=${BUILD_DIR:-build/bench}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target fsv-bench >/dev/null
QT_QPA_PLATFORM=offscreen "$build_dir/bench/fsv-bench" "$@"
