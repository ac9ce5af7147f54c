#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The MSVC check, on a machine without MSVC. The project's own CMake is configured as an MSVC
# build in build/msvc-check: clang-cl (cl.exe's command line, macros and C++ ABI) over the
# headers of tests/msvc/clang-cl.cmake, which stand in for the Windows SDK, the C runtime and the
# MSVC STL. Then
#   1. every translation unit of the Windows build (libraries, demo, tests) is compiled at /W4
#      with every warning an error; the headers of Qt and of the stand-ins are system headers;
#   2. GlobalClass.dll and FileSystemView.dll are linked with lld-link, against import libraries
#      made with llvm-dlltool for the MSVC-mangled names their objects need, each given to the
#      DLL that exports it (Qt's, told by the Qt build's own export tables; Windows's; the C and
#      C++ runtimes'); a Qt name that no Qt DLL has fails;
#   3. their exports must be MSVC-mangled C++ names and exactly those of tests/msvc/*.exports;
#   4. a host (tests/msvc/host) configured against the installed package and compiled against
#      its public headers must link against both DLLs.
# Nothing is run: the DLLs' code is only ever compiled and linked here. Installs what it needs;
# the Qt headers and host tools come from scripts/obtain-qt-mingw.sh. JOBS sets the jobs.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
build=build/msvc-check
scripts/install-deps.sh --build clang clang-tools-14 lld llvm libc++-14-dev libwine-dev ninja-build mingw-w64-x86-64-dev xz-utils
qt=$(scripts/obtain-qt-mingw.sh)
tool() {
    local name
    for name in "$@"; do
        command -v "$name" && return
    done
    echo "run-msvc-check: none of $* is installed" >&2
    exit 2
}
nm=$(tool llvm-nm llvm-nm-14)
dlltool=$(tool llvm-dlltool llvm-dlltool-14)
lld_link=$(tool lld-link lld-link-14)
readobj=$(tool llvm-readobj llvm-readobj-14)
clang_cl=$(tool clang-cl clang-cl-14)

# 1. Compile everything.
linguist=$(ls -d /usr/lib/*/cmake/Qt5LinguistTools | head -n 1)
configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/tests/msvc/clang-cl.cmake"
           -DCMAKE_USER_MAKE_RULES_OVERRIDE="$PWD/tests/msvc/compile-only.cmake" -DQT_MINGW_PREFIX="$qt"
           -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
cmake -S . -B "$build" "${configure[@]}" -DQt5LinguistTools_DIR="$linguist" >/dev/null
cmake --build "$build" --parallel "$jobs"
link=$build/link
rm -rf "$link"
units=$(find "$build" -name '*.obj' -path '*/CMakeFiles/*' | wc -l)
echo "run-msvc-check: compiled $units translation units as MSVC 2019 x64 at /W4, no warning"

mkdir -p "$link/imports"
"$clang_cl" $(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$build/CMakeCache.txt") /std:c++17 /W4 /WX /O2 /MD \
    -c tests/msvc/StaticRuntime.cpp /Fo"$link/StaticRuntime.obj" >/dev/null

# What exports which name: Qt's DLLs by the first name of each export (its class or namespace,
# or a free function's name, and a namespace's members by both), Windows's DLLs and the C
# runtime by mingw-w64's import libraries of them, whose C names are MSVC's too.
mingw_lib=/usr/x86_64-w64-mingw32/lib
for module in Qt5Core Qt5Gui Qt5Widgets; do
    "$nm" --extern-only --defined-only "$qt/lib/lib$module.a" 2>/dev/null | awk -v dll="$module.dll" '
        { name = $NF; sub(/^__imp_/, "", name) }
        name ~ /^_ZN?K?[0-9]/ {
            rest = name; sub(/^_ZN?K?/, "", rest)
            n = 0
            while (n < 2 && match(rest, /^[0-9]+/)) {
                len = substr(rest, 1, RLENGTH) + 0
                word[++n] = substr(rest, RLENGTH + 1, len)
                rest = substr(rest, RLENGTH + 1 + len)
            }
            if (n >= 1) print "Q " word[1] " " dll
            if (n >= 2) print "Q " word[1] "::" word[2] " " dll
        }'
done >"$link/providers"
# A class whose members are all inline (QPoint) has no name in the MinGW libraries, but an MSVC
# Qt exports those members from the DLL of the module whose header declares the class exported.
# The export macro may stand on a line of its own, inside an #if (QByteRef).
for module in Core Gui Widgets; do
    export_macro="Q_$(echo "$module" | tr '[:lower:]' '[:upper:]')_EXPORT"
    find "$qt/include/Qt$module" -name '*.h' -exec perl -0777 -ne \
        'while (/\bclass\s+(?:#if[^\n]*\n\s*)?'"$export_macro"'\s+(?:#endif\s+)?(Q\w+)/g) { print "$1\n" }' {} + \
        | sort -u | awk -v dll="Qt5$module.dll" '{ print "Q " $1 " " dll }'
done >>"$link/providers"
for lib in kernel32 user32 advapi32 shell32 ole32 ucrt; do
    dll=$lib.dll
    [ "$lib" = ucrt ] && dll=ucrtbase.dll
    "$nm" --extern-only --defined-only "$mingw_lib/lib$lib.a" 2>/dev/null \
        | awk -v dll="$dll" '$NF ~ /^__imp_/ { name = $NF; sub(/^__imp_/, "", name); print "C " name " " dll }'
done >>"$link/providers"

# imports <name> <objects and libraries>...: makes import libraries for what the objects need and
# neither they nor the libraries define, and prints their paths. Which DLL has which name, where MSVC is not here to say:
# vcruntime140.dll the compiler's helpers, c++.dll (libc++, standing in for the MSVC STL's
# msvcp140.dll) the C++ library; operator new and delete, which MSVC links statically, are
# taken for vcruntime140.dll's too.
imports() {
    local name=$1
    shift
    local dir=$link/imports/$name
    mkdir -p "$dir"
    "$nm" --defined-only "$@" | awk 'NF >= 3 && $2 ~ /^[A-Z]$/ { print $3 }' | sed 's/^__imp_//' \
        | sort -u >"$dir/defined"
    "$nm" --undefined-only "$@" | awk 'NF >= 2 { print $2 }' | sed 's/^__imp_//' | sort -u \
        | comm -23 - "$dir/defined" | grep -vxE '__ImageBase|_tls_used' >"$dir/needed" || true
    awk -v dir="$dir" -v own="$link" '
        FNR == NR { if ($1 == "Q") { if (!($2 in qt)) qt[$2] = $3 } else if (!($2 in c)) c[$2] = $3; next }
        function scope(name,    rest, parts, n) {
            # ?name@Inner@Outer@@...: the outermost scope is the last name before "@@".
            rest = name
            sub(/^\?\?[0-9A-Z]/, "?", rest); sub(/^\?\?_[0-9A-Z]/, "?", rest)
            sub(/^\?/, "", rest)
            outer = ""; inner = ""
            # A free operator has no name of its own: its first class parameter tells.
            if (rest ~ /^@/) return 0
            sub(/@@.*/, "", rest)
            n = split(rest, parts, "@")
            outer = parts[n]; inner = n >= 2 ? parts[n - 1] : ""
            return n
        }
        {
            name = $1; dll = ""
            if (name ~ /^(_CxxThrowException|__CxxFrameHandler[34]|__C_specific_handler|__std_.*|_purecall|mem(cpy|move|set|cmp|chr)|str(chr|rchr|str)|wcs(chr|rchr|str)|\?\?_7type_info@@6B@|\?\?_Etype_info@@.*|\?\?2@.*|\?\?3@.*)$/) dll = "vcruntime140.dll"
            else if (name in c) dll = c[name]
            else if (name ~ /@std@@/) dll = "c++.dll"
            else if (name ~ /^\?/) {
                n = scope(name)
                if (outer == "" && match(name, /V[A-Z][A-Za-z0-9_]*@@/))
                    outer = substr(name, RSTART + 1, RLENGTH - 3)
                key2 = outer "::" inner
                if (n >= 2 && key2 in qt) dll = qt[key2]
                else if (outer in qt) dll = qt[outer]
            }
            if (dll == "") { print "run-msvc-check: no DLL here exports " name > "/dev/stderr"; failed = 1; next }
            print name >> (dir "/" dll ".names")
        }
        END { exit failed }' "$link/providers" "$dir/needed"
    local names def lib
    for names in "$dir"/*.names; do
        [ -e "$names" ] || continue
        def=${names%.names}.def
        { echo "LIBRARY $(basename "${names%.names}")"; echo EXPORTS; sed 's/^/    /' "$names"; } >"$def"
        lib=${names%.dll.names}.lib
        "$dlltool" -m i386:x86-64 -d "$def" -l "$lib"
        echo "$lib"
    done
}

# link_dll <name> <objects and libraries>...: links <name>.dll and its import library <name>.lib.
# link_exe <name> <objects and libraries>...: links the console program <name>.exe.
link_dll() {
    local name=$1
    shift
    local libs
    libs=$(imports "$name" "$@" "$link/StaticRuntime.obj")
    "$lld_link" /nologo /dll /noentry /machine:x64 /nodefaultlib /out:"$link/$name.dll" \
        /implib:"$link/$name.lib" "$@" "$link/StaticRuntime.obj" $libs
}
link_exe() {
    local name=$1
    shift
    local libs
    libs=$(imports "$name" "$@" "$link/StaticRuntime.obj")
    "$lld_link" /nologo /machine:x64 /nodefaultlib /subsystem:console /entry:main \
        /out:"$link/$name.exe" "$@" "$link/StaticRuntime.obj" $libs
}

# 2. The two DLLs, with their version resources. FileSystemView.dll is made of
# FileSystemViewInternal's objects.
objects() { find "$build/$1" \( -name '*.obj' -o -name '*.res' \) | sort; }
mapfile -t global_objects < <(objects GlobalClass/CMakeFiles/GlobalClass.dir)
link_dll GlobalClass "${global_objects[@]}"
mapfile -t panel_objects < <(objects FileSystemView/CMakeFiles/FileSystemViewInternal.dir; \
                             objects FileSystemView/CMakeFiles/FileSystemView.dir)
link_dll FileSystemView "${panel_objects[@]}" "$link/GlobalClass.lib"

# 3. The exports.
status=0
for name in FileSystemView GlobalClass; do
    "$readobj" --coff-exports "$link/$name.dll" | sed -n 's/^ *Name: \(..*\)/\1/p' | sort >"$link/$name.exports"
    if grep -v '^?' "$link/$name.exports"; then
        echo "run-msvc-check: $name.dll exports the names above, which are not MSVC's C++ names" >&2
        status=1
    fi
    if ! diff -u "tests/msvc/$name.exports" "$link/$name.exports" >&2; then
        echo "run-msvc-check: $name.dll exports other names than tests/msvc/$name.exports" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] || exit 1
echo "run-msvc-check: GlobalClass.dll and FileSystemView.dll linked; their $(cat "$link"/*.exports | wc -l)" \
     "exports are MSVC's names, as tests/msvc lists them"

# 4. A host of the installed package.
# The SDK alone: the demo's runtime (component Runtime) is read from import tables, which the
# stand-ins for the executables have not.
cmake --install "$build" --prefix "$link/install" --component Unspecified >/dev/null
cmake -S tests/msvc/host -B "$link/host" "${configure[@]}" -DCMAKE_PREFIX_PATH="$PWD/$link/install" >/dev/null
cmake --build "$link/host" >/dev/null
link_exe fsv-msvc-host "$link/host/CMakeFiles/fsv-msvc-host.dir/main.cpp.obj" \
    "$link/FileSystemView.lib" "$link/GlobalClass.lib"
echo "run-msvc-check: a host compiled against the installed headers links against both DLLs"
