# SPDX-License-Identifier: BSD-3-Clause
# Cross-compiles for Windows x64 with Debian's mingw-w64 against a Qt 5 built for
# x86_64-w64-mingw32 (scripts/obtain-qt-mingw.sh makes or unpacks one):
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DQT_MINGW_PREFIX=<qt prefix> -DQt5LinguistTools_DIR=<host Qt's cmake/Qt5LinguistTools>
#
# QT_MINGW_PREFIX may come from the environment too. That Qt's moc, rcc and uic are Linux programs;
# its libraries and plugins are Windows DLLs. lrelease comes from the host's Qt, which has it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# Debian's plain x86_64-w64-mingw32-g++ uses the win32 thread model, which has no std::thread or
# std::mutex, and the Qt beside it was built with the posix one.
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

if(NOT QT_MINGW_PREFIX AND DEFINED ENV{QT_MINGW_PREFIX})
    set(QT_MINGW_PREFIX "$ENV{QT_MINGW_PREFIX}")
endif()
set(QT_MINGW_PREFIX "${QT_MINGW_PREFIX}" CACHE PATH "Qt 5 prefix built for ${MINGW_TRIPLE}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QT_MINGW_PREFIX)

# The target's headers and import libraries live in <triple>/ beside the compiler's bin/ folder.
find_program(FSV_MINGW_CXX ${CMAKE_CXX_COMPILER})
if(FSV_MINGW_CXX)
    get_filename_component(_mingw_bin "${FSV_MINGW_CXX}" DIRECTORY)
    get_filename_component(_mingw_sysroot "${_mingw_bin}/../${MINGW_TRIPLE}" ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH ${_mingw_sysroot} ${QT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The cross Qt first, then CMAKE_PREFIX_PATH as given: a package installed for Windows in any
# prefix is found as in a native build (the package test installs one).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# CTest then runs the Windows executables through Wine (scripts/run-windows-tests.sh gives Wine
# the environment it needs).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # Debian's wine64 package puts its loader in /usr/lib/wine only.
    find_program(FSV_WINE NAMES wine64 wine PATHS /usr/lib/wine)
    if(FSV_WINE)
        set(CMAKE_CROSSCOMPILING_EMULATOR "${FSV_WINE}" CACHE FILEPATH "runs the Windows executables")
    endif()
endif()
