# SPDX-License-Identifier: BSD-3-Clause
# Settings for this project's own targets only, never for those of a project that adds this
# tree with add_subdirectory().

# fsv_compile_warnings(<target>...): the compiler's common warnings.
function(fsv_compile_warnings)
    foreach(target IN LISTS ARGN)
        if(MSVC)
            target_compile_options(${target} PRIVATE /W4)
        else()
            target_compile_options(${target} PRIVATE -Wall -Wextra)
        endif()
    endforeach()
endfunction()

# fsv_library_visibility(<target>...): only what FILESYSTEMVIEW_EXPORT / GLOBALCLASS_EXPORT mark
# leaves a shared library, as on Windows.
function(fsv_library_visibility)
    set_target_properties(${ARGN} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
