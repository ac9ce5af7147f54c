#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds Qt 5's qtbase (Core, Gui, Widgets, Test, Network, Xml, Concurrent, PrintSupport; the
# windows, offscreen and minimal platform plugins) for Windows x64 with Debian's mingw-w64, from
# Debian's own source package qtbase-opensource-src, and installs it into OUTPUT_DIR/qt5-mingw-x86_64.
# usage: scripts/build-qt-mingw.sh OUTPUT_DIR      (JOBS: parallel jobs, default nproc)
# About 6-7 minutes on 15 cores, an hour or more on 2. The source and build trees stay in
# OUTPUT_DIR/work until the install has succeeded, so an interrupted run starts over cleanly.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -eq 1 ] || { sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)
prefix=$out/qt5-mingw-x86_64
work=$out/work
jobs=${JOBS:-$(nproc)}
triple=x86_64-w64-mingw32

# The posix thread model: the plain x86_64-w64-mingw32-g++ is the win32 one, without std::thread.
# dpkg-dev gives apt-get source its dpkg-source, which applies Debian's patches.
scripts/install-deps.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix g++ make perl \
    python3 dpkg-dev xz-utils ca-certificates

# Debian's source archive through a source list of our own, made from the system's deb lines, so
# that the system's apt configuration stays as it is. No root is needed for this part.
mkdir -p "$work/apt/lists/partial"
sources=$work/apt/src.sources
parts="" list=""
eval "$(apt-config shell parts Dir::Etc::sourceparts/d list Dir::Etc::sourcelist/f)"
for f in "$parts"*.sources; do
    [ -f "$f" ] && { sed 's/^Types: *deb$/Types: deb-src/' "$f"; echo; }
done >"$sources"
if ! grep -q '^Types: deb-src' "$sources"; then
    sources=$work/apt/src.list
    awk '$1 == "deb" { $1 = "deb-src"; print }' "$list" >"$sources"
fi
apt_src=(-o "Dir::Etc::sourcelist=$sources" -o Dir::Etc::sourceparts=/dev/null
         -o "Dir::State::Lists=$work/apt/lists" -o Debug::NoLocking=1)
src=$(ls -d "$work"/qtbase-opensource-src-*/ 2>/dev/null | head -n 1 || true)
if [ -z "$src" ]; then
    apt-get "${apt_src[@]}" update -qq
    (cd "$work" && apt-get "${apt_src[@]}" source qtbase-opensource-src)
    src=$(ls -d "$work"/qtbase-opensource-src-*/ | head -n 1)
fi
src=${src%/}

# Qt's configure takes a prefix of tool names (CROSS_COMPILE): links named as it expects, to the
# posix compilers, come first on PATH while it builds.
xbin=$work/xbin
mkdir -p "$xbin"
for tool in gcc g++ c++ cpp gcc-ar gcc-nm gcc-ranlib; do
    ln -sf "$(command -v "$triple-$tool-posix")" "$xbin/$triple-$tool"
done
export PATH="$xbin:$PATH"

# -no-opengl: the cross build's QtGui package would look for opengl32 where there is none, and
# the panel draws no GL. -no-feature-tabletevent: Debian's +dfsg source lacks the wintab headers
# that the windows platform plugin's tablet support includes. The prefix is relocatable (qt.conf).
build=$work/build
rm -rf "$build" "$prefix"
mkdir -p "$build"
(cd "$build" && MAKEFLAGS=-j$jobs "$src/configure" \
    -xplatform win32-g++ -device-option CROSS_COMPILE=$triple- -platform linux-g++ \
    -opensource -confirm-license -release -shared -prefix "$prefix" \
    -nomake examples -nomake tests -no-dbus -no-icu -no-openssl -no-opengl -no-feature-sql \
    -no-feature-tabletevent -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz) \
    >"$out/configure.log" 2>&1 || { tail -n 40 "$out/configure.log"; exit 1; }
make -C "$build" -j"$jobs" >"$out/make.log" 2>&1 \
    || { grep -n -m 20 -E 'error|Error' "$out/make.log"; tail -n 20 "$out/make.log"; exit 1; }
make -C "$build" install >"$out/install.log" 2>&1 || { tail -n 20 "$out/install.log"; exit 1; }
printf '[Paths]\nPrefix=..\n' >"$prefix/bin/qt.conf"
rm -rf "$work"
echo "Qt for $triple installed in $prefix"
