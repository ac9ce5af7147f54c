# cmake -P script run by CTest: installs the build tree BUILD_DIR into a fresh prefix under
# WORK_DIR, configures and builds the consumer project SOURCE_DIR against that prefix alone,
# and runs it headless with a sandboxed HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR.
# Inputs (-D): BUILD_DIR, SOURCE_DIR, WORK_DIR, GENERATOR; optional CONFIG, MAKE_PROGRAM,
# CXX_COMPILER, CXX_FLAGS (the sanitizers of a sanitized build tree, which its consumer needs too).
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
set(exe_suffix "")
if(CMAKE_HOST_WIN32)
    set(exe_suffix .exe)
    set(ENV{PATH} "${prefix}/bin;$ENV{PATH}")
endif()
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{HOME} "${sandbox}/home")
set(ENV{XDG_CONFIG_HOME} "${sandbox}/config")
set(ENV{XDG_RUNTIME_DIR} "${sandbox}/runtime")
run_step("run the consumer" "${consumer_build}/bin/fsv-consumer${exe_suffix}")
