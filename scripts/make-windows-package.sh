#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# make-windows-package.sh BUILD_DIR: makes BUILD_DIR/FileSystemView-<version>-win64.zip from a
# built Windows tree (scripts/run-windows-tests.sh makes one): the library's SDK (DLLs, import
# libraries, headers, CMake package, translations) and the demo with everything it needs to run
# beside it, all of it as `cmake --install --strip` lays it out; and what lets it be handed on:
# README.txt, the project's LICENSE.txt and, in licenses/, the licences and notices of what it
# ships of others (Qt under the LGPLv3 with where its source is to be had, the GCC runtime
# library exception, mingw-w64, the libraries inside Qt's DLLs), written from the copyright
# files Debian ships. Prints what the package holds and its size on stderr, and the zip's path
# on stdout.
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
package=$work/$name
qt=$(sed -n 's/^QT_MINGW_PREFIX:PATH=//p' "$build/CMakeCache.txt")
qt_version=$(sed -n 's/^set(PACKAGE_VERSION \([0-9.]*\))$/\1/p' "$qt/lib/cmake/Qt5Core/Qt5CoreConfigVersion.cmake" 2>/dev/null || true)

# notice <Debian package>: the copyright file Debian ships for the package.
notice() {
    local file=/usr/share/doc/$1/copyright
    [ -f "$file" ] || { echo "make-windows-package: no $file (install $1)" >&2; exit 1; }
    echo "$file"
}
licenses=$package/licenses
mkdir -p "$licenses/qt-third-party"
cp LICENSE "$package/LICENSE.txt"
cp /usr/share/common-licenses/LGPL-3 "$licenses/LGPL-3.0.txt"
cp /usr/share/common-licenses/GPL-3 "$licenses/GPL-3.0.txt"
cp "$(notice mingw-w64-common)" "$licenses/mingw-w64.txt"
awk '/^GCC RUNTIME LIBRARY EXCEPTION/ { p = 1 } p { print } p && /requirements of the license of GCC\./ { exit }' \
    "$(notice gcc-mingw-w64-base)" >"$licenses/GCC-runtime-library-exception.txt"
[ -s "$licenses/GCC-runtime-library-exception.txt" ] \
    || { echo "make-windows-package: no GCC runtime library exception found" >&2; exit 1; }
for library in zlib:zlib1g libpng:libpng16-16 libjpeg:libjpeg62-turbo pcre2:libpcre2-16-0 \
               freetype:libfreetype6 harfbuzz:libharfbuzz0b; do
    cp "$(notice "${library#*:}")" "$licenses/qt-third-party/${library%%:*}.txt"
done
cp scripts/build-qt-mingw.sh "$licenses/build-qt-mingw.sh"
{
    cat <<TEXT
Qt ${qt_version:-5.15}: where its source is to be had

Qt5Core.dll, Qt5Gui.dll, Qt5Widgets.dll, the plugins in bin/platforms and bin/styles and the
texts in bin/translations (from Debian's qttranslations-opensource-src) are Qt,
licensed under the GNU Lesser General Public License version 3 (LGPL-3.0.txt, which adds to
GPL-3.0.txt). They are linked dynamically, so you may replace them with your own build of Qt 5.15.

They were built from Debian 12's source package qtbase-opensource-src ${qt_version:-5.15.8}+dfsg,
unchanged but for Debian's own patches, with Debian's mingw-w64 GCC, by the script
build-qt-mingw.sh beside this file, which downloads that source itself. The source is at
  https://deb.debian.org/debian/pool/main/q/qtbase-opensource-src/
and, for every version Debian ever shipped, at
  https://snapshot.debian.org/package/qtbase-opensource-src/
For three years from the day you received this package, whoever gave it to you will give you, on
request and for no more than the cost of making the copy, the complete corresponding source of
these Qt libraries and the script that built them.

The libraries that Qt's DLLs hold inside (zlib, libpng, libjpeg, PCRE2, FreeType, HarfBuzz) come
with their notices in qt-third-party/, as Debian states them for its packages of the same libraries.
TEXT
    if [ -f "$qt/BUILDINFO.txt" ]; then
        printf '\nHow this Qt build was configured (its BUILDINFO.txt):\n\n'
        cat "$qt/BUILDINFO.txt"
    fi
} >"$licenses/Qt-source.txt"
cat >"$package/README.txt" <<TEXT
FileSystemView $version for Windows x64

A folder-tree side panel for Qt 5.15 widget applications: Favorites, Desktop and This Computer.

bin\FileSystemView.dll      the panel (imports Qt5Core, Qt5Gui, Qt5Widgets and GlobalClass)
bin\GlobalClass.dll         a stand-in for the host's own GlobalClass library, which tells the
                            panel where its favorites file lies; a host with its own GlobalClass.dll
                            ships that one instead and never this one
bin\fsv-demo.exe            a small file browser that hosts the panel: start it to try the panel
bin\Qt5*.dll, platforms\, styles\, translations\   Qt, for the demo
bin\libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll   the compiler's runtime, for Qt and
                            the demo; FileSystemView.dll and GlobalClass.dll hold their own copy
include\FileSystemView\     the public headers
lib\                        the import libraries and the CMake package (find_package(FileSystemView))
share\FileSystemView\translations\   the panel's German and French texts

Built with MinGW-w64 GCC (posix threads, SEH, msvcrt.dll) against Qt 5.15: a host built with Qt's
own MinGW kit for Qt 5.15 can use the DLLs; an MSVC host needs an MSVC build of the sources.

Licences: LICENSE.txt (FileSystemView, BSD 3-Clause), and in licenses\ those of what else is
inside: Qt (LGPL-3.0, with where its source is: Qt-source.txt), the GCC runtime (GPL-3.0 with the
GCC runtime library exception), mingw-w64 and the libraries inside Qt's DLLs.
TEXT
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
