#!/usr/bin/env bash
# Builds the project and runs its test suite headless against Qt 5 and against Qt 6 (whose
# build is also installed beside the Qt 5 one and shares its favorites file), then runs the
# Qt 5 suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes the
# favorites file for FUZZ_SECONDS (60 by default). Exits non-zero on any failure or sanitizer
# report, and prints the time each pass took.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
started=$SECONDS
passed() {
    echo "run-tests: $1 took $((SECONDS - started)) s"
    started=$SECONDS
}

cmake -S . -B build/tests -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/tests --parallel "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/tests --output-on-failure --parallel "$jobs"
passed "the Qt 5 suite"

cmake -S . -B build/tests-qt6 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILESYSTEMVIEW_QT_MAJOR_VERSION=6 \
    -DFILESYSTEMVIEW_OTHER_QT_BUILD_DIR="$PWD/build/tests"
cmake --build build/tests-qt6 --parallel "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/tests-qt6 --output-on-failure --parallel "$jobs"
passed "the Qt 6 suite"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILESYSTEMVIEW_SANITIZE=ON
cmake --build build/sanitize --parallel "$jobs"
# Any report ends the process that made it with a non-zero status, so its test fails. Qt has no
# frame pointers: only the slow unwinder sees the Qt frames that the suppressions name.
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=12 \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0" \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
QT_QPA_PLATFORM=offscreen ctest --test-dir build/sanitize --output-on-failure --parallel "$jobs"
passed "the sanitized Qt 5 suite"

JOBS=$jobs scripts/run-fuzz.sh "${FUZZ_SECONDS:-60}"
passed "the fuzzer"
