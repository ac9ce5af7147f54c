# SPDX-License-Identifier: BSD-3-Clause
# fsv_install_with_runtime(<executable>): on Windows, installs the executable into bin/ with all
# that it needs to start on a machine that has nothing else: the plugins that Qt loads by name at
# run time (the platform integration, the native style) in the subfolders of bin/ where Qt looks
# for them, and the DLLs that these and the executable load (Qt's, the compiler's runtime), which
# CMake finds by reading their import tables. Windows's own DLLs are left out. Everything goes
# into the install component "Runtime".
cmake_minimum_required(VERSION 3.21)

# Where Windows's own DLLs lie, so that CMake tells them from those to ship: System32 on Windows;
# when cross-compiling, Wine's builds of them stand in.
if(CMAKE_HOST_WIN32)
    file(TO_CMAKE_PATH "$ENV{SystemRoot}/System32" _fsv_system_dir)
else()
    find_path(_fsv_system_dir kernel32.dll
        PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows
              /usr/lib64/wine/x86_64-windows /opt/wine-stable/lib/wine/x86_64-windows
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()
set(FILESYSTEMVIEW_WINDOWS_SYSTEM_DIR "${_fsv_system_dir}" CACHE PATH
    "A folder of Windows's own DLLs, which every Windows has: they are not installed")
if(NOT FILESYSTEMVIEW_WINDOWS_SYSTEM_DIR)
    message(WARNING "No folder of Windows's own DLLs was found (FILESYSTEMVIEW_WINDOWS_SYSTEM_DIR): "
                    "installing fsv-demo will fail on the DLLs it cannot place")
endif()

# Qt's DLLs, and the compiler's runtime DLLs (MinGW's libstdc++, libgcc and winpthread), which
# lie beside the compiler.
get_target_property(_fsv_qt_core Qt${QT_VERSION_MAJOR}::Core LOCATION)
get_filename_component(_fsv_qt_bin "${_fsv_qt_core}" DIRECTORY)
set(_fsv_search_dirs "${_fsv_qt_bin}")
if(NOT MSVC)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
            OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(IS_ABSOLUTE "${found}" AND EXISTS "${found}")
            get_filename_component(found "${found}" REALPATH)
            get_filename_component(dir "${found}" DIRECTORY)
            list(APPEND _fsv_search_dirs "${dir}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES _fsv_search_dirs)
endif()

# CMake looks a DLL up by its name in lower case, which a case-sensitive file system tells from
# the file's own name (Qt5Core.dll): there it searches lower-case links to the DLLs instead, and
# the links that it installs beside the files are removed afterwards.
set(_fsv_case_sensitive_host ${CMAKE_HOST_UNIX})
if(_fsv_case_sensitive_host)
    set(_fsv_link_dir "${CMAKE_BINARY_DIR}/runtime-dll-names")
    file(REMOVE_RECURSE "${_fsv_link_dir}")
    file(MAKE_DIRECTORY "${_fsv_link_dir}")
    foreach(dir IN LISTS _fsv_search_dirs)
        file(GLOB dlls "${dir}/*.dll")
        foreach(dll IN LISTS dlls)
            get_filename_component(name "${dll}" NAME)
            string(TOLOWER "${name}" lower)
            if(NOT EXISTS "${_fsv_link_dir}/${lower}")
                file(CREATE_LINK "${dll}" "${_fsv_link_dir}/${lower}" SYMBOLIC)
            endif()
        endforeach()
    endforeach()
    set(_fsv_search_dirs "${_fsv_link_dir}")
endif()

# The plugins Qt loads by name: a program does not start without its platform integration, and
# looks foreign without its native style.
set(_fsv_qt_plugins
    Qt${QT_VERSION_MAJOR}::QWindowsIntegrationPlugin
    Qt${QT_VERSION_MAJOR}::QWindowsVistaStylePlugin
    Qt${QT_VERSION_MAJOR}::QModernWindowsStylePlugin)

function(fsv_install_with_runtime executable)
    # Left to itself, CMake on a Linux host would read the import tables as ELF files.
    if(CMAKE_CROSSCOMPILING)
        install(CODE "set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
                      set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)" COMPONENT Runtime)
    endif()
    install(TARGETS ${executable} RUNTIME_DEPENDENCY_SET FileSystemViewRuntime
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
    foreach(plugin IN LISTS _fsv_qt_plugins)
        if(TARGET ${plugin})
            get_target_property(type ${plugin} QT_PLUGIN_TYPE)
            if(NOT type)
                message(FATAL_ERROR "${plugin} does not say in which plugin folder it belongs")
            endif()
            install(IMPORTED_RUNTIME_ARTIFACTS ${plugin} RUNTIME_DEPENDENCY_SET FileSystemViewRuntime
                LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}/${type} COMPONENT Runtime
                RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}/${type} COMPONENT Runtime)
        endif()
    endforeach()
    install(RUNTIME_DEPENDENCY_SET FileSystemViewRuntime
        # This project's own DLLs are installed by their own rules.
        PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
                            "^$<LOWER_CASE:$<TARGET_FILE_NAME:FileSystemView>>$"
                            "^$<LOWER_CASE:$<TARGET_FILE_NAME:GlobalClass>>$"
        POST_EXCLUDE_REGEXES "^${FILESYSTEMVIEW_WINDOWS_SYSTEM_DIR}/"
        DIRECTORIES ${_fsv_search_dirs} ${FILESYSTEMVIEW_WINDOWS_SYSTEM_DIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
    # The DLLs installed for the program come as they were built; --strip strips them too.
    install(CODE "set(_fsv_strip \"${CMAKE_STRIP}\")
                  set(_fsv_remove_links ${_fsv_case_sensitive_host})" COMPONENT Runtime)
    install(CODE [[
        file(GLOB_RECURSE installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/*.dll")
        foreach(file IN LISTS installed)
            if(IS_SYMLINK "${file}")
                if(_fsv_remove_links)
                    file(REMOVE "${file}")
                endif()
            elseif(CMAKE_INSTALL_DO_STRIP AND _fsv_strip)
                execute_process(COMMAND "${_fsv_strip}" --strip-unneeded "${file}")
            endif()
        endforeach()]] COMPONENT Runtime)
endfunction()
