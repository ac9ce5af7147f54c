# SPDX-License-Identifier: BSD-3-Clause
# Configures the project as an MSVC build for scripts/run-msvc-check.sh: clang-cl in MSVC mode
# (cl.exe's command line, its predefined macros and its C++ ABI) and lld-link, over headers that
# stand in for the Windows SDK, the C runtime and the MSVC STL, none of which exists here:
# Wine's Windows and C runtime headers, libc++'s headers, and this folder's include/, whose small
# headers mend what those lack. The objects are only compiled here; the script links them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

find_program(FSV_CLANG_CL NAMES clang-cl clang-cl-14 REQUIRED)
find_program(FSV_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)
find_program(FSV_LLVM_LIB NAMES llvm-lib llvm-lib-14 REQUIRED)
find_program(FSV_LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)
find_program(FSV_LLVM_MT NAMES llvm-mt llvm-mt-14)
set(CMAKE_C_COMPILER ${FSV_CLANG_CL})
set(CMAKE_CXX_COMPILER ${FSV_CLANG_CL})
set(CMAKE_LINKER ${FSV_LLD_LINK})
set(CMAKE_AR ${FSV_LLVM_LIB})
set(CMAKE_RC_COMPILER ${FSV_LLVM_RC})
if(FSV_LLVM_MT)
    set(CMAKE_MT ${FSV_LLVM_MT})
endif()
# There are no MSVC runtime libraries to link a test program against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

if(NOT QT_MINGW_PREFIX AND DEFINED ENV{QT_MINGW_PREFIX})
    set(QT_MINGW_PREFIX "$ENV{QT_MINGW_PREFIX}")
endif()
set(QT_MINGW_PREFIX "${QT_MINGW_PREFIX}" CACHE PATH "a Qt 5 prefix whose headers and host tools are used")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QT_MINGW_PREFIX)
# Qt's headers are the same for every Windows compiler; its MinGW libraries are never linked.
set(CMAKE_FIND_ROOT_PATH ${QT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# MSVC 2019 (16.11, what Qt 5.15's msvc2019_64 kit is built with), x86-64.
# WINE_UNICODE_NATIVE: Wine's headers make WCHAR wchar_t, as the Windows SDK does, not char16_t.
# _LIBCPP_NO_VCRUNTIME: libc++ declares std::exception and its kin itself, where it would take
# them from the vcruntime headers, which are not here.
# /X: no header from the environment. Then, in order: include/stl (what the MSVC STL has beyond
# libc++), libc++ in place of the MSVC STL, include/crt (what the Windows SDK and the C runtime
# have beyond Wine's headers), Wine's C runtime and Windows headers.
get_filename_component(_fsv_msvc_dir "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
set(_fsv_flags "--target=x86_64-pc-windows-msvc -fmsc-version=1929 /X -DWINE_UNICODE_NATIVE -D_LIBCPP_NO_VCRUNTIME")
foreach(dir "${_fsv_msvc_dir}/include/stl" /usr/lib/llvm-14/include/c++/v1 "${_fsv_msvc_dir}/include/crt"
            /usr/include/wine/wine/msvcrt /usr/include/wine/wine/windows)
    string(APPEND _fsv_flags " -imsvc ${dir}")
endforeach()
set(CMAKE_C_FLAGS_INIT "${_fsv_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_fsv_flags}")
set(CMAKE_RC_FLAGS_INIT "-I ${_fsv_msvc_dir}/include/crt -I /usr/include/wine/wine/windows -DWINE_UNICODE_NATIVE")
