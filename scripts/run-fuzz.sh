#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the favorites-file fuzzer with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) and runs it for a bounded time: the first argument or FUZZ_SECONDS, 60 by default.
# FUZZ_QT_MAJOR chooses Qt 5 (the default, in build/fuzz) or Qt 6 (in build/fuzz-qt6).
# New inputs go to build/fuzz/corpus, crashes to build/fuzz/artifacts; fuzz/corpus, the committed
# seeds, is only read. Exits non-zero when the fuzzer finds a crash, a leak or a hang.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-60}}
# libFuzzer reads a time of 0 as no limit at all.
if ! [ "$seconds" -gt 0 ] 2>/dev/null; then
    echo "run-fuzz.sh: the time must be a whole number of seconds above 0, not '$seconds'" >&2
    exit 2
fi
qt_major=${FUZZ_QT_MAJOR:-5}
build=build/fuzz
[ "$qt_major" = 5 ] || build=build/fuzz-qt$qt_major
jobs=${JOBS:-$(nproc)}

scripts/install-deps.sh --build clang libclang-rt-dev

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DFILESYSTEMVIEW_FUZZ=ON -DBUILD_TESTING=OFF -DFILESYSTEMVIEW_QT_MAJOR_VERSION="$qt_major"
cmake --build "$build" --target favorites_fuzzer --parallel "$jobs"

mkdir -p "$build/corpus" "$build/artifacts"
log="$build/fuzz.log"
status=0
# Absolute: the fuzzer works in its sandbox's folder while it runs an input.
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/favorites_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -dict=fuzz/favorites.dict -print_final_stats=1 -artifact_prefix="$PWD/$build/artifacts/" \
        "$build/corpus" fuzz/corpus > "$log" 2>&1 || status=$?

# libFuzzer's progress lines and recommended dictionary aside, its report and final figures.
sed -e '/^#[0-9]/d' -e '/Recommended dictionary/,/End of recommended dictionary/d' "$log" | tail -n 40
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
elapsed=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
echo "fuzz: ${executions:-0} executions in ${elapsed:-?} s (${rate:-0} exec/s), $(ls "$build/corpus" | wc -l) inputs in $build/corpus"
if [ "$status" -ne 0 ]; then
    echo "fuzz: failed (exit $status); the input that failed is in $build/artifacts/" >&2
fi
exit "$status"
