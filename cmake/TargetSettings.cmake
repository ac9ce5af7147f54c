# SPDX-License-Identifier: BSD-3-Clause
# Settings for this project's own targets only, never for those of a project that adds this
# tree with add_subdirectory().

# fsv_compile_warnings(<target>...): the compiler's common warnings.
function(fsv_compile_warnings)
    foreach(target IN LISTS ARGN)
        if(MSVC)
            target_compile_options(${target} PRIVATE /W4)
        else()
            # GCC's -Wshadow gives MSVC's C4458 (a parameter hides a member), which clang-cl does not.
            target_compile_options(${target} PRIVATE -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-Wshadow>)
        endif()
    endforeach()
endfunction()

# fsv_library_visibility(<target>...): only what FILESYSTEMVIEW_EXPORT / GLOBALCLASS_EXPORT mark
# leaves a shared library, as on Windows.
function(fsv_library_visibility)
    set_target_properties(${ARGN} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# fsv_static_compiler_runtime(<target>...): with MinGW, the C++ runtime, libgcc and winpthread
# are linked into the DLL, which then imports none of libstdc++-6.dll, libgcc_s_seh-1.dll or
# libwinpthread-1.dll: a host loads it beside whichever runtime its own kit ships (Qt 5.15's
# MinGW kit ships GCC 8.1's, which lacks symbols that newer compilers' code imports). No C++
# runtime type crosses these DLLs' interfaces, only Qt's, so the copies never meet.
function(fsv_static_compiler_runtime)
    if(MINGW)
        foreach(target IN LISTS ARGN)
            target_link_options(${target} PRIVATE -static)
        endforeach()
    endif()
endfunction()
