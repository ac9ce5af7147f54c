#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# check-windows-package.sh ZIP: checks the Windows package as a user gets it. Unpacks it into a
# fresh folder and a fresh Wine prefix, where nothing else is on the path: no Qt, no compiler
# runtime, no Qt variables. Then
#   0. what lets it be handed on must be there: README.txt (which says that GlobalClass.dll is a
#      stand-in), LICENSE.txt, the licences of licenses/ (LGPLv3 and GPLv3, Qt's source offer
#      naming the Qt build and its recipe, the GCC runtime library exception, mingw-w64's and the
#      Qt DLLs' libraries' notices), a version resource with the package's version in each of
#      FileSystemView.dll, GlobalClass.dll and fsv-demo.exe, and Qt's German and French texts for
#      the demo in bin/translations;
#   1. every DLL that an executable or DLL of the package imports (read from its import table
#      with the cross objdump) must be in the package or one of Windows's own, in the prefix's
#      System32; fsv-demo.exe must be a GUI program, which opens no console window;
#      FileSystemView.dll and GlobalClass.dll must import nothing of the compiler's runtime
#      (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll), which they hold themselves,
#      so that they load beside any MinGW kit's runtime, as GCC 8.1's of Qt 5.15's kit;
#   2. the demo, started with --screenshot on a private Xvfb through Qt's own Windows
#      platform plugin, must write its picture, at 96 DPI and at 192 DPI (200 %), where Qt's
#      scaling must double it.
# Needs wine64, Xvfb and x86_64-w64-mingw32-objdump (scripts/run-windows-tests.sh installs them).
set -euo pipefail

zip=$(realpath "${1:?usage: check-windows-package.sh ZIP}")
objdump=x86_64-w64-mingw32-objdump
export PATH="$PATH:/usr/lib/wine"

work=$(mktemp -d -t fsv-package.XXXXXX)
xserver=""
cleanup() {
    WINEPREFIX="$work/wine" wineserver -k >/dev/null 2>&1 || true
    [ -z "$xserver" ] || kill "$xserver" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/unpacked" "$work/home"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
package=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)
bin=$package/bin

# A clean machine: a new prefix, made from an empty home, and nothing of the build's environment.
unset WINEPATH WINEDLLPATH $(compgen -e | grep -E '^(WINE)?QT_' || true)
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HOME="$work/home"
wine64 wineboot --init >/dev/null 2>&1
wineserver -w
system32=$WINEPREFIX/drive_c/windows/system32

# 0. What lets the package be handed on.
version=$(basename "$package" | sed -n 's/^FileSystemView-\(.*\)-win64$/\1/p')
problems=()
# holds <file> <text>: the file is there and holds the text.
holds() {
    [ -f "$package/$1" ] && grep -qF -- "$2" "$package/$1" || problems+=("$1 does not hold \"$2\"")
}
holds README.txt "a stand-in for the host's own GlobalClass library"
holds LICENSE.txt "BSD 3-Clause License"
holds licenses/LGPL-3.0.txt "GNU LESSER GENERAL PUBLIC LICENSE"
holds licenses/GPL-3.0.txt "GNU GENERAL PUBLIC LICENSE"
holds licenses/Qt-source.txt "qtbase-opensource-src"
holds licenses/Qt-source.txt "build-qt-mingw.sh"
holds licenses/build-qt-mingw.sh "qtbase-opensource-src"
holds licenses/GCC-runtime-library-exception.txt "GCC RUNTIME LIBRARY EXCEPTION"
holds licenses/mingw-w64.txt "winpthreads"
for library in zlib libpng libjpeg pcre2 freetype harfbuzz; do
    holds "licenses/qt-third-party/$library.txt" "Copyright"
done
# The version resource's strings are UTF-16 in the .rsrc section.
for file in FileSystemView.dll GlobalClass.dll fsv-demo.exe; do
    x86_64-w64-mingw32-objcopy -O binary --only-section=.rsrc "$bin/$file" "$work/rsrc" 2>/dev/null || true
    strings=$(x86_64-w64-mingw32-strings -el "$work/rsrc" 2>/dev/null | paste -sd'|' || true)
    case "|$strings|" in
        *"|FileVersion|$version|"*"|OriginalFilename|$file|"*) ;;
        *) problems+=("bin/$file has no version resource of its own with the version $version") ;;
    esac
done
for language in de fr; do
    qm=bin/translations/qtbase_$language.qm
    [ "$(head -c 8 "$package/$qm" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 3cb86418caef9c95 ] \
        || problems+=("$qm is not there or no Qt translation")
done
if [ ${#problems[@]} -gt 0 ]; then
    printf 'check-windows-package: %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "check-windows-package: README.txt, LICENSE.txt, licenses/, the version resources ($version) and" \
     "Qt's German and French texts are there"

# 1. The import tables.
lower() { tr '[:upper:]' '[:lower:]'; }
shipped=$(cd "$bin" && find . -maxdepth 1 -type f -iname '*.dll' -printf '%f\n' | lower | sort -u)
windows=$(cd "$system32" && find . -maxdepth 1 -iname '*.dll' -printf '%f\n' | lower | sort -u)
files=0
imported=()
missing=()
while IFS= read -r file; do
    files=$((files + 1))
    while IFS= read -r dll; do
        imported+=("$dll")
        if ! grep -qxF "$dll" <<<"$shipped" && ! grep -qxF "$dll" <<<"$windows"; then
            missing+=("${file#"$package/"} imports $dll")
        fi
    done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | lower)
done < <(find "$package" -type f \( -iname '*.dll' -o -iname '*.exe' \) | sort)
distinct=$(printf '%s\n' "${imported[@]}" | sort -u)
in_package=$(grep -xF -f <(echo "$shipped") <<<"$distinct" | paste -sd' ' || true)
of_windows=$(grep -xF -f <(echo "$windows") <<<"$distinct" | grep -vxF -f <(echo "$shipped") | paste -sd' ' || true)
echo "check-windows-package: read the import tables of $files files: $(wc -l <<<"$distinct") DLLs imported"
echo "  in the package: $in_package"
echo "  Windows's own: $of_windows"
if [ ${#missing[@]} -gt 0 ]; then
    printf 'check-windows-package: not in the package and not Windows'"'"'s: %s\n' "${missing[@]}" >&2
    exit 1
fi
for dll in FileSystemView.dll GlobalClass.dll; do
    runtime=$("$objdump" -p "$bin/$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' \
        | grep -ixE 'libstdc\+\+-6\.dll|libgcc_s_[a-z0-9_]+-1\.dll|libwinpthread-1\.dll' | paste -sd' ' || true)
    if [ -n "$runtime" ]; then
        echo "check-windows-package: $dll imports the compiler's runtime ($runtime), which another kit's may lack" >&2
        exit 1
    fi
done
echo "check-windows-package: FileSystemView.dll and GlobalClass.dll import nothing of the compiler's runtime"
subsystem=$("$objdump" -p "$bin/fsv-demo.exe" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p')
if [ "$subsystem" != "(Windows GUI)" ]; then
    echo "check-windows-package: fsv-demo.exe is a $subsystem program, not a Windows GUI one" >&2
    exit 1
fi

# 2. The demo, started as a user starts it, at 96 and at 192 DPI, on an X server of its own: the
# server picks a free display itself, so that servers started at the same time never share one.
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xserver=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "check-windows-package: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
shoot() {
    local dpi=$1 expected=$2 shot="$work/shot-$1.png" log="$work/demo-$1.log"
    wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wineserver -w
    local status=0
    (cd "$work/home" && timeout 120 wine64 "$bin/fsv-demo.exe" --screenshot "Z:$shot" --size 960x600) \
        >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        cat "$log" >&2
        echo "check-windows-package: the demo ended with status $status at $dpi DPI" >&2
        exit 1
    fi
    if [ ! -s "$shot" ] || [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
        echo "check-windows-package: the demo wrote no picture at $dpi DPI" >&2
        exit 1
    fi
    if [ "$(png_size "$shot")" != "$expected" ]; then
        echo "check-windows-package: at $dpi DPI the demo's picture is $(png_size "$shot"), not $expected" >&2
        exit 1
    fi
    echo "check-windows-package: at $dpi DPI the demo started from the package alone and wrote" \
         "its $(png_size "$shot") picture ($(stat -c %s "$shot") bytes)"
}
shoot 96 960x600
shoot 192 1920x1200
