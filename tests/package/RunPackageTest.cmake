# cmake -P script run by CTest: installs the build tree BUILD_DIR into a fresh prefix under
# WORK_DIR, configures and builds the consumer project SOURCE_DIR against that prefix alone,
# and runs it headless with a sandboxed HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR.
# Inputs (-D): BUILD_DIR, SOURCE_DIR, WORK_DIR, GENERATOR; optional CONFIG, MAKE_PROGRAM,
# CXX_COMPILER, CXX_FLAGS (the sanitizers of a sanitized build tree, which its consumer needs too),
# and for a cross build TOOLCHAIN_FILE, QT_MINGW_PREFIX and EMULATOR (which runs the consumer).
cmake_minimum_required(VERSION 3.16)

foreach(input BUILD_DIR SOURCE_DIR WORK_DIR GENERATOR)
    if(NOT ${input})
        message(FATAL_ERROR "RunPackageTest.cmake needs -D${input}=...")
    endif()
endforeach()

function(run_step name)
    message(STATUS "package test: ${name}")
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "package test: ${name} failed (${result})")
    endif()
endfunction()

set(prefix "${WORK_DIR}/prefix")
set(consumer_build "${WORK_DIR}/build")
set(sandbox "${WORK_DIR}/sandbox")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${prefix}" "${sandbox}/home" "${sandbox}/config" "${sandbox}/runtime")

set(config_args)
if(CONFIG)
    set(config_args --config "${CONFIG}")
endif()

run_step("install into ${prefix}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" ${config_args})

foreach(header FileSystemView.h FileSystemViewExport.h GlobalClass.h)
    if(NOT EXISTS "${prefix}/include/FileSystemView/${header}")
        message(FATAL_ERROR "package test: ${header} is not installed under ${prefix}/include/FileSystemView/")
    endif()
endforeach()
file(GLOB_RECURSE package_config "${prefix}/*/FileSystemViewConfig.cmake")
if(NOT package_config)
    message(FATAL_ERROR "package test: no FileSystemViewConfig.cmake under ${prefix}")
endif()

set(configure_args -S "${SOURCE_DIR}" -B "${consumer_build}" -G "${GENERATOR}"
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
run_step("configure the consumer" "${CMAKE_COMMAND}" ${configure_args})

file(STRINGS "${consumer_build}/CMakeCache.txt" found_dir REGEX "^FileSystemView_DIR:")
string(FIND "${found_dir}" "${prefix}/" at)
if(at EQUAL -1)
    message(FATAL_ERROR "package test: the consumer found the package outside ${prefix}: ${found_dir}")
endif()

run_step("build the consumer" "${CMAKE_COMMAND}" --build "${consumer_build}" ${config_args})

if(CMAKE_HOST_UNIX)
    execute_process(COMMAND chmod 0700 "${sandbox}/runtime")
endif()
set(consumer "${consumer_build}/bin/fsv-consumer")
if(EXISTS "${consumer}.exe")
    # A Windows program finds the installed DLLs on its PATH, or under Wine on WINEPATH, where
    # Z: is the Unix root.
    set(consumer "${consumer}.exe")
    if(CMAKE_HOST_WIN32)
        set(ENV{PATH} "${prefix}/bin;$ENV{PATH}")
    else()
        set(ENV{WINEPATH} "Z:${prefix}/bin;$ENV{WINEPATH}")
    endif()
endif()
# A Windows consumer under an emulator (Wine, in a prefix of the test run's own) finds its Desktop
# and configuration folder in the user's shell folders, which point into the sandbox.
if(consumer MATCHES "[.]exe$" AND EMULATOR)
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
run_step("run the consumer" ${EMULATOR} "${consumer}")
