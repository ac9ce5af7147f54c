#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Cross-compiles the libraries, the demo and the tests for Windows x64 with mingw-w64 into
# build/windows, makes the Windows package from it and checks it as a user gets it
# (scripts/make-windows-package.sh, scripts/check-windows-package.sh), then runs the whole suite
# under Wine, headless, one test at a time, ending with CTest's summary. Installs what it needs;
# the Qt for Windows comes from scripts/obtain-qt-mingw.sh.
# JOBS sets the build's jobs; arguments go to CTest (e.g. -R tst_favorites).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
build=build/windows
scripts/install-deps.sh --build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 xz-utils xvfb
qt=$(scripts/obtain-qt-mingw.sh)
# Debian's wine64 package keeps wine64 and wineserver in /usr/lib/wine.
export PATH="$PATH:/usr/lib/wine"

# The cross Qt has no lrelease: the host's, a Linux program, compiles the translations.
linguist=$(ls -d /usr/lib/*/cmake/Qt5LinguistTools | head -n 1)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DQT_MINGW_PREFIX="$qt" -DQt5LinguistTools_DIR="$linguist" >/dev/null
cmake --build "$build" --parallel "$jobs"

package=$(scripts/make-windows-package.sh "$build")
scripts/check-windows-package.sh "$package"

# Wine's Z: drive is the Unix root.
windows_path() { printf 'Z:%s' "$1"; }
runtime_dirs=("$qt/bin" "$PWD/$build/FileSystemView" "$PWD/$build/GlobalClass")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    runtime_dirs+=("$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)")")")
done
winepath=""
for dir in "${runtime_dirs[@]}"; do
    case ";$winepath;" in *";$(windows_path "$dir");"*) ;; *) winepath="${winepath:+$winepath;}$(windows_path "$dir")" ;; esac
done

# A fresh prefix for every run, made from an empty home: a new prefix links its Desktop,
# Documents, ... to $HOME, and the tests must not reach the real one.
prefix=$(mktemp -d -t fsv-wine.XXXXXX)
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT
mkdir -p "$prefix/home"
export WINEPREFIX="$prefix/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPATH="$winepath"
HOME="$prefix/home" wine64 wineboot --init >/dev/null 2>&1
# One server for all the tests rather than one started per process (wineboot's may still run).
wineserver -p 2>/dev/null || true

# Wine hands a Windows process no Unix variable named QT_*; it passes WINEQT_X on as QT_X. Without
# a console, Qt Test writes its log to the debugger unless told to use stderr. The offscreen
# platform of a Windows Qt looks for fonts in its own lib/fonts, which has none.
font=$(fc-match -f '%{file}' sans-serif 2>/dev/null || true)
[ -f "$font" ] || font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
plugins=$(windows_path "$qt/plugins")
fonts=$(windows_path "$(dirname "$font")")
export WINEQT_QPA_PLATFORM=offscreen WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_PLUGIN_PATH="$plugins" \
       WINEQT_QPA_FONTDIR="$fonts"

# Serially: the tests point the per-user shell folders of the prefix's one registry at their
# own sandbox.
HOME="$prefix/home" ctest --test-dir "$build" --output-on-failure "$@"
