# SPDX-License-Identifier: BSD-3-Clause
# cmake -P script run by CTest: installs the build tree BUILD_DIR into a fresh prefix under
# WORK_DIR, configures and builds the consumer project SOURCE_DIR against that prefix alone
# through each package name of PACKAGES, and runs each consumer headless with a sandboxed HOME,
# XDG_CONFIG_HOME and XDG_RUNTIME_DIR.
# Inputs (-D): BUILD_DIR, PACKAGES (comma-separated), QT_MAJOR (the Qt major of BUILD_DIR),
# SOURCE_DIR, WORK_DIR, GENERATOR; optional CONFIG, MAKE_PROGRAM, CXX_COMPILER, CXX_FLAGS (the
# sanitizers of a sanitized build tree, which its consumer needs too), and for a cross build
# TOOLCHAIN_FILE, QT_MINGW_PREFIX and EMULATOR (which runs the consumer).
# With OTHER_BUILD_DIR, OTHER_PACKAGES and OTHER_QT_MAJOR, a build of the other Qt major is
# installed into the same prefix too: the two must share no file, each package must work beside
# the other, and each must refuse a project that already uses the other's Qt.
cmake_minimum_required(VERSION 3.16)

set(STEP_PREFIX "package test")
include(${CMAKE_CURRENT_LIST_DIR}/ScriptSteps.cmake)
require_inputs(BUILD_DIR PACKAGES QT_MAJOR SOURCE_DIR WORK_DIR GENERATOR)

set(prefix "${WORK_DIR}/prefix")
set(sandbox "${WORK_DIR}/sandbox")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${prefix}" "${sandbox}/home" "${sandbox}/config" "${sandbox}/runtime")

set(config_args)
if(CONFIG)
    set(config_args --config "${CONFIG}")
endif()

# The files that build_dir installs, relative to the prefix.
function(install_into build_dir into files_var)
    run_step("install ${build_dir} into ${into}" "${CMAKE_COMMAND}" --install "${build_dir}" --prefix "${into}" ${config_args})
    file(GLOB_RECURSE files RELATIVE "${into}" LIST_DIRECTORIES false "${into}/*")
    set(${files_var} ${files} PARENT_SCOPE)
endfunction()

install_into("${BUILD_DIR}" "${prefix}" installed)
if(OTHER_BUILD_DIR)
    install_into("${OTHER_BUILD_DIR}" "${WORK_DIR}/other-prefix" other_installed)
    set(shared)
    foreach(file IN LISTS installed)
        if(file IN_LIST other_installed)
            list(APPEND shared "${file}")
        endif()
    endforeach()
    if(shared)
        message(FATAL_ERROR "package test: both builds install ${shared}")
    endif()
    install_into("${OTHER_BUILD_DIR}" "${prefix}" ignored)
endif()

foreach(header FileSystemView.h FileSystemViewExport.h GlobalClass.h)
    file(GLOB found "${prefix}/include/*/${header}")
    if(NOT found)
        message(FATAL_ERROR "package test: ${header} is not installed under ${prefix}/include/")
    endif()
endforeach()

set(configure_args -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}"
    # Only the fresh prefix may provide the package: no registry, no build tree.
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
if(CONFIG)
    list(APPEND configure_args "-DCMAKE_BUILD_TYPE=${CONFIG}")
endif()
if(MAKE_PROGRAM)
    list(APPEND configure_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
if(CXX_COMPILER)
    list(APPEND configure_args "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()
if(CXX_FLAGS)
    list(APPEND configure_args "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
endif()
if(TOOLCHAIN_FILE)
    list(APPEND configure_args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
endif()
if(QT_MINGW_PREFIX)
    list(APPEND configure_args "-DQT_MINGW_PREFIX=${QT_MINGW_PREFIX}")
endif()

# consume(<package> <its Qt major> [<Qt major the project uses first>]): configures the consumer
# through that package name; builds and runs it, or, when the project uses the other Qt first,
# expects the package to refuse.
function(consume package qt_major)
    set(first_qt "${ARGN}")
    set(consumer_build "${WORK_DIR}/build-${package}${first_qt}")
    list(APPEND configure_args -S "${SOURCE_DIR}" -B "${consumer_build}"
        "-DFSV_PACKAGE=${package}" "-DFSV_QT_MAJOR=${qt_major}" "-DFSV_FIRST_QT_MAJOR=${first_qt}")

    if(first_qt)
        message(STATUS "package test: ${package} in a project that uses Qt ${first_qt}")
        execute_process(COMMAND "${CMAKE_COMMAND}" ${configure_args}
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(result EQUAL 0 OR NOT output MATCHES "already uses[ \n]+Qt ${first_qt}")
            message(FATAL_ERROR "package test: ${package} did not refuse Qt ${first_qt}:\n${output}")
        endif()
        return()
    endif()

    run_step("configure the consumer of ${package}" "${CMAKE_COMMAND}" ${configure_args})
    file(STRINGS "${consumer_build}/CMakeCache.txt" found_dir REGEX "^${package}_DIR:")
    string(FIND "${found_dir}" "${prefix}/" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "package test: the consumer found ${package} outside ${prefix}: ${found_dir}")
    endif()
    run_step("build the consumer of ${package}" "${CMAKE_COMMAND}" --build "${consumer_build}" ${config_args})
    set(consumer "${consumer_build}/bin/fsv-consumer")
    if(EXISTS "${consumer}.exe")
        set(consumer "${consumer}.exe")
    endif()
    run_step("run the consumer of ${package}" ${EMULATOR} "${consumer}")
endfunction()

if(CMAKE_HOST_UNIX)
    execute_process(COMMAND chmod 0700 "${sandbox}/runtime")
endif()
# A Windows program finds the installed DLLs on its PATH, or under Wine on WINEPATH, where Z: is
# the Unix root.
if(CMAKE_HOST_WIN32)
    set(ENV{PATH} "${prefix}/bin;$ENV{PATH}")
elseif(EMULATOR)
    set(ENV{WINEPATH} "Z:${prefix}/bin;$ENV{WINEPATH}")
endif()
# A Windows consumer under an emulator (Wine, in a prefix of the test run's own) finds its Desktop
# and configuration folder in the user's shell folders, which point into the sandbox.
if(EMULATOR)
    set(shell_folders "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders")
    foreach(folder "Desktop=home/Desktop" "Local AppData=config")
        string(REGEX REPLACE "=.*" "" name "${folder}")
        string(REGEX REPLACE ".*=" "" relative "${folder}")
        file(MAKE_DIRECTORY "${sandbox}/${relative}")
        string(REPLACE "/" "\\" target "Z:${sandbox}/${relative}")
        run_step("point ${name} into the sandbox" ${EMULATOR} reg add "${shell_folders}" /v "${name}"
                 /t REG_EXPAND_SZ /d "${target}" /f)
    endforeach()
    set(ENV{FSV_CONFIG_HOME} "Z:${sandbox}/config")
endif()
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{HOME} "${sandbox}/home")
set(ENV{XDG_CONFIG_HOME} "${sandbox}/config")
set(ENV{XDG_RUNTIME_DIR} "${sandbox}/runtime")

string(REPLACE "," ";" packages "${PACKAGES}")
foreach(package IN LISTS packages)
    consume(${package} ${QT_MAJOR})
endforeach()
if(OTHER_BUILD_DIR)
    string(REPLACE "," ";" other_packages "${OTHER_PACKAGES}")
    foreach(package IN LISTS other_packages)
        consume(${package} ${OTHER_QT_MAJOR})
    endforeach()
    list(GET packages 0 package)
    consume(${package} ${QT_MAJOR} ${OTHER_QT_MAJOR})
    list(GET other_packages 0 package)
    consume(${package} ${OTHER_QT_MAJOR} ${QT_MAJOR})
endif()
