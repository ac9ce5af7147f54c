#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# make-windows-package.sh BUILD_DIR: makes BUILD_DIR/FileSystemView-<version>-win64.zip from a
# built Windows tree (scripts/run-windows-tests.sh makes one): the library's SDK (DLLs, import
# libraries, headers, CMake package, translations) and the demo with everything it needs to run
# beside it, all of it as `cmake --install --strip` lays it out. Prints what the package holds
# and its size on stderr, and the zip's path on stdout.
set -euo pipefail

build=${1:?usage: make-windows-package.sh BUILD_DIR}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "make-windows-package: $build is no configured build tree" >&2; exit 2; }
name=FileSystemView-$version-win64
work=$build/package
zip=$build/$name.zip

rm -rf "$work" "$zip"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/$name" --strip >"$work/install.log"
# The zip is made by CMake itself, so that no zip program is needed.
(cd "$work" && cmake -E tar cf "$PWD/../$name.zip" --format=zip "$name")

{
    echo "make-windows-package: $zip holds $name/"
    (cd "$work/$name" && find . -type f -printf '%P\t%s\n' | sort | awk -F'\t' '
        { printf "  %-68s %9.1f KiB\n", $1, $2 / 1024; total += $2 }
        END { printf "  %d files, %.1f MiB unpacked\n", NR, total / 1048576 }')
    stat -c %s "$zip" | awk '{ printf "make-windows-package: the zip is %.1f MiB (%d bytes)\n", $1 / 1048576, $1 }'
} >&2
echo "$zip"
