#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Prints the prefix of a Qt 5.15 built for Windows x64 with mingw-w64 (posix threads), making it
# first when needed. In order: QT_MINGW_PREFIX when it is set; the team's prebuilt tarball
# ../shared/toolchains/qt5.15.8-mingw-x86_64.tar.xz (or QT_MINGW_TARBALL), unpacked once into the
# cache; else a Qt built once from Debian's qtbase-opensource-src by scripts/build-qt-mingw.sh,
# which takes many minutes. The cache is outside the checkout: FSV_CACHE_DIR, by default
# ${XDG_CACHE_HOME:-~/.cache}/FileSystemView.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "${QT_MINGW_PREFIX:-}" ]; then
    [ -x "$QT_MINGW_PREFIX/bin/moc" ] || { echo "obtain-qt-mingw: no Qt at QT_MINGW_PREFIX=$QT_MINGW_PREFIX" >&2; exit 2; }
    echo "$QT_MINGW_PREFIX"
    exit 0
fi

name=qt5-mingw-x86_64
cache=${FSV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/FileSystemView}
tarball=${QT_MINGW_TARBALL:-../shared/toolchains/qt5.15.8-mingw-x86_64.tar.xz}
mkdir -p "$cache"

if [ -f "$tarball" ]; then
    # The tarball is relocatable; a stamp of its checksum tells whether the copy unpacked is its.
    target=$cache/prebuilt
    stamp=$(sha256sum "$tarball" | cut -d' ' -f1)
    if [ "$(cat "$target/stamp" 2>/dev/null)" != "$stamp" ]; then
        echo "obtain-qt-mingw: unpacking $tarball into $target" >&2
        rm -rf "$target"
        mkdir -p "$target.part"
        tar -C "$target.part" -xJf "$tarball"
        echo "$stamp" >"$target.part/stamp"
        mv "$target.part" "$target"
    fi
    echo "$target/$name"
    exit 0
fi

target=$cache/built
if [ ! -x "$target/$name/bin/moc" ]; then
    echo "obtain-qt-mingw: no prebuilt Qt at $tarball: building one from Debian's source into $target (slow)" >&2
    scripts/build-qt-mingw.sh "$target" >&2
fi
echo "$target/$name"
