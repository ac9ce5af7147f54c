#!/usr/bin/env bash
# Builds the project and runs its test suite headless; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/tests -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/tests --parallel "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/tests --output-on-failure --parallel "$jobs"
