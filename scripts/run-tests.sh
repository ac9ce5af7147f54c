#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the project and runs its test suite headless against Qt 5 and against Qt 6 (whose
# build is also installed beside the Qt 5 one and shares its favorites file), then runs both
# suites again under AddressSanitizer and UndefinedBehaviorSanitizer, then the tests that drive
# threads under ThreadSanitizer, then fuzzes the favorites file with each for FUZZ_SECONDS (60 by
# default; 0 skips the fuzzer), then compiles and links the MSVC build with clang-cl
# (scripts/run-msvc-check.sh), then cross-builds the Qt 5 suite for Windows and runs it under Wine.
# Exits non-zero on any failure or sanitizer report,
# and prints the time each pass took. This is what CI runs.
#
# --quick [--all] [CTest arguments]: the edit-build-test loop instead. Only the Qt 5 suite, built
# incrementally in build/tests, and without the tests labelled slow (the crash, file-system fault,
# replay, memory and package tests) unless --all asks for them or a CTest label option chooses
# (-L slow runs those alone). The other arguments go to CTest, as -R tst_panel_presses.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
if [ "${1:-}" = --quick ]; then
    shift
    labels=(--label-exclude slow)
    if [ "${1:-}" = --all ]; then
        shift
        labels=()
    fi
    for argument in "$@"; do
        case $argument in
            -L* | -LE* | --label-regex* | --label-exclude*) labels=() ;;
        esac
    done
    [ -f build/tests/CMakeCache.txt ] || cmake -S . -B build/tests -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build/tests --parallel "$jobs"
    exec env QT_QPA_PLATFORM=offscreen ctest --test-dir build/tests --output-on-failure --parallel "$jobs" \
        "${labels[@]}" "$@"
fi

fuzz_seconds=${FUZZ_SECONDS:-60}
if ! [ "$fuzz_seconds" -ge 0 ] 2>/dev/null; then
    echo "run-tests.sh: FUZZ_SECONDS must be a whole number of seconds, 0 to skip the fuzzer, not '$fuzz_seconds'" >&2
    exit 2
fi

scripts/install-deps.sh
started=$SECONDS
passed() {
    echo "run-tests: $1 took $((SECONDS - started)) s"
    started=$SECONDS
}

# suite <build folder> [<cmake options>...]: builds the project there and runs its tests, in
# the environment test_env adds.
test_env=()
suite() {
    local build=$1
    shift
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$build" --parallel "$jobs"
    env "${test_env[@]}" QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
}

suite build/tests
passed "the Qt 5 suite"
suite build/tests-qt6 -DFILESYSTEMVIEW_QT_MAJOR_VERSION=6 -DFILESYSTEMVIEW_OTHER_QT_BUILD_DIR="$PWD/build/tests"
passed "the Qt 6 suite"

# Any report ends the process that made it with a non-zero status, so its test fails. Qt has no
# frame pointers: only the slow unwinder sees the Qt frames that the suppressions name.
test_env=(ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=12
          LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
suite build/sanitize -DFILESYSTEMVIEW_SANITIZE=ON
passed "the sanitized Qt 5 suite"
suite build/sanitize-qt6 -DFILESYSTEMVIEW_SANITIZE=ON -DFILESYSTEMVIEW_QT_MAJOR_VERSION=6
passed "the sanitized Qt 6 suite"

# ThreadSanitizer over the tests that drive the listing workers, the live refresh's folder watch,
# the demo's readings and the favorites' saves; scripts/tsan-suppressions.txt says what the
# uninstrumented Qt keeps from it.
tsan_tests=(tst_filesystem_stalls tst_foldertree tst_live_refresh tst_favorites_watch tst_favorites_store
            tst_demo_stalls)
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILESYSTEMVIEW_SANITIZE_THREAD=ON
cmake --build build/tsan --parallel "$jobs" --target "${tsan_tests[@]}"
env TSAN_OPTIONS="halt_on_error=1:ignore_noninstrumented_modules=1:suppressions=$PWD/scripts/tsan-suppressions.txt" \
    QT_QPA_PLATFORM=offscreen ctest --test-dir build/tsan --output-on-failure --parallel "$jobs" \
    -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$"
passed "the ThreadSanitizer pass"

if [ "$fuzz_seconds" -eq 0 ]; then
    echo "run-tests: FUZZ_SECONDS=0, the fuzzer is skipped"
else
    JOBS=$jobs scripts/run-fuzz.sh "$fuzz_seconds"
    passed "the fuzzer on Qt 5"
    JOBS=$jobs FUZZ_QT_MAJOR=6 scripts/run-fuzz.sh "$fuzz_seconds"
    passed "the fuzzer on Qt 6"
fi
JOBS=$jobs scripts/run-msvc-check.sh
passed "the MSVC check"
JOBS=$jobs scripts/run-windows-tests.sh
passed "the Windows suite under Wine"
