#!/usr/bin/env bash
# Builds the project and runs its test suite headless, then runs the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes the favorites file for
# FUZZ_SECONDS (60 by default), then cross-builds the suite for Windows and runs it under Wine.
# Exits non-zero on any failure or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}

cmake -S . -B build/tests -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/tests --parallel "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/tests --output-on-failure --parallel "$jobs"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILESYSTEMVIEW_SANITIZE=ON
cmake --build build/sanitize --parallel "$jobs"
# Any report ends the process that made it with a non-zero status, so its test fails. Qt has no
# frame pointers: only the slow unwinder sees the Qt frames that the suppressions name.
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=12 \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0" \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
QT_QPA_PLATFORM=offscreen ctest --test-dir build/sanitize --output-on-failure --parallel "$jobs"

JOBS=$jobs scripts/run-fuzz.sh "${FUZZ_SECONDS:-60}"

JOBS=$jobs scripts/run-windows-tests.sh
