# SPDX-License-Identifier: BSD-3-Clause
# FILESYSTEMVIEW_SANITIZE: AddressSanitizer (with its leak checker) and UndefinedBehaviorSanitizer
# for the libraries, the demo and the tests. Any report ends the process, so a test that trips
# one fails.
# FILESYSTEMVIEW_SANITIZE_THREAD: ThreadSanitizer instead, for the libraries, the demo and the
# tests; Qt itself stays uninstrumented, so scripts/tsan-suppressions.txt names what only Qt's
# own synchronisation orders.
# FILESYSTEMVIEW_FUZZ: the address and undefined-behaviour sanitizers plus libFuzzer's coverage for everything built, and the
# fuzz targets under fuzz/. Needs Clang.
option(FILESYSTEMVIEW_SANITIZE "Build with -fsanitize=address,undefined" OFF)
option(FILESYSTEMVIEW_SANITIZE_THREAD "Build with -fsanitize=thread" OFF)
option(FILESYSTEMVIEW_FUZZ "Build the libFuzzer targets (Clang), sanitized" OFF)

set(FILESYSTEMVIEW_SANITIZE_FLAGS
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
if(FILESYSTEMVIEW_SANITIZE_THREAD)
    if(FILESYSTEMVIEW_SANITIZE OR FILESYSTEMVIEW_FUZZ)
        message(FATAL_ERROR "FILESYSTEMVIEW_SANITIZE_THREAD cannot be combined with the other sanitizers")
    endif()
    set(FILESYSTEMVIEW_SANITIZE_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()

if(FILESYSTEMVIEW_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "FILESYSTEMVIEW_FUZZ needs Clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link ${FILESYSTEMVIEW_SANITIZE_FLAGS})
    add_link_options(${FILESYSTEMVIEW_SANITIZE_FLAGS})
elseif(FILESYSTEMVIEW_SANITIZE OR FILESYSTEMVIEW_SANITIZE_THREAD)
    if(MSVC)
        message(FATAL_ERROR "The sanitizers need GCC or Clang")
    endif()
    add_compile_options(${FILESYSTEMVIEW_SANITIZE_FLAGS})
    add_link_options(${FILESYSTEMVIEW_SANITIZE_FLAGS})
    # For projects built against this tree's sanitized libraries, such as the package test's.
    string(JOIN " " FILESYSTEMVIEW_SANITIZE_CXX_FLAGS ${FILESYSTEMVIEW_SANITIZE_FLAGS})
endif()
