# SPDX-License-Identifier: BSD-3-Clause
# cmake -P script run by CTest: configures the project PROJECT_DIR as a host with a GlobalClass
# library of its own does (FILESYSTEMVIEW_INSTALL_GLOBALCLASS=OFF), builds the library and
# installs it into a fresh prefix under WORK_DIR. The prefix must hold the library, and no
# library, header or CMake target of the stand-in GlobalClass that could replace the host's.
# Inputs (-D): PROJECT_DIR, WORK_DIR, GENERATOR, QT_MAJOR; optional CONFIG, MAKE_PROGRAM,
# CXX_COMPILER, and for a cross build TOOLCHAIN_FILE, QT_MINGW_PREFIX and LINGUIST_DIR (the
# host's Qt<major>LinguistTools package).
cmake_minimum_required(VERSION 3.16)

set(STEP_PREFIX "install without GlobalClass")
include(${CMAKE_CURRENT_LIST_DIR}/ScriptSteps.cmake)
require_inputs(PROJECT_DIR WORK_DIR GENERATOR QT_MAJOR)

set(build "${WORK_DIR}/build")
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")

set(configure_args -S "${PROJECT_DIR}" -B "${build}" -G "${GENERATOR}"
    -DFILESYSTEMVIEW_INSTALL_GLOBALCLASS=OFF -DBUILD_TESTING=OFF
    "-DFILESYSTEMVIEW_QT_MAJOR_VERSION=${QT_MAJOR}")
set(config_args)
if(CONFIG)
    list(APPEND configure_args "-DCMAKE_BUILD_TYPE=${CONFIG}")
    set(config_args --config "${CONFIG}")
endif()
foreach(pair "MAKE_PROGRAM=CMAKE_MAKE_PROGRAM" "CXX_COMPILER=CMAKE_CXX_COMPILER"
             "TOOLCHAIN_FILE=CMAKE_TOOLCHAIN_FILE" "QT_MINGW_PREFIX=QT_MINGW_PREFIX"
             "LINGUIST_DIR=Qt${QT_MAJOR}LinguistTools_DIR")
    string(REGEX REPLACE "=.*" "" input "${pair}")
    string(REGEX REPLACE ".*=" "" variable "${pair}")
    if(${input})
        list(APPEND configure_args "-D${variable}=${${input}}")
    endif()
endforeach()

run_step("configure" "${CMAKE_COMMAND}" ${configure_args})
run_step("build the library" "${CMAKE_COMMAND}" --build "${build}" ${config_args} --parallel 2
         --target FileSystemView FileSystemViewTranslations)
run_step("install" "${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}" ${config_args})

file(GLOB_RECURSE installed RELATIVE "${prefix}" LIST_DIRECTORIES false "${prefix}/*")
set(stand_in "${installed}")
list(FILTER stand_in INCLUDE REGEX "GlobalClass")
if(stand_in)
    message(FATAL_ERROR "${STEP_PREFIX}: the install holds ${stand_in}")
endif()
set(library "${installed}")
list(FILTER library INCLUDE REGEX "FileSystemView[^/]*\\.(so|dll|dylib)")
if(NOT library)
    message(FATAL_ERROR "${STEP_PREFIX}: the library is not installed: ${installed}")
endif()
file(GLOB target_files "${prefix}/*/cmake/*/*Targets*.cmake" "${prefix}/*/*/cmake/*/*Targets*.cmake")
foreach(file IN LISTS target_files)
    file(STRINGS "${file}" named REGEX "GlobalClass")
    if(named)
        message(FATAL_ERROR "${STEP_PREFIX}: ${file} names it: ${named}")
    endif()
endforeach()
message(STATUS "${STEP_PREFIX}: ${library} installed, no GlobalClass")
