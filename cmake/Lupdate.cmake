# SPDX-License-Identifier: BSD-3-Clause
# fsv_add_lupdate(<name> TS_FILES <ts>... [PLURAL_ONLY <ts>...]): a target <name>, built only when
# asked for, that brings the .ts files (relative to the current source folder) up to the texts of
# that folder's sources; the PLURAL_ONLY ones (the source language's) get the texts with plural
# forms only. The files keep their obsolete texts and name no source lines, as they always have.
# When this is the top-level project, the target lupdate runs them all.
if(FILESYSTEMVIEW_TOP_LEVEL)
    add_custom_target(lupdate)
endif()

function(fsv_add_lupdate name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "TS_FILES;PLURAL_ONLY")
    set(lupdate Qt${QT_VERSION_MAJOR}::lupdate -silent -locations none ${CMAKE_CURRENT_SOURCE_DIR})
    set(commands COMMAND ${lupdate} -ts ${arg_TS_FILES})
    if(arg_PLURAL_ONLY)
        list(APPEND commands COMMAND ${lupdate} -pluralonly -ts ${arg_PLURAL_ONLY})
    endif()
    add_custom_target(${name} ${commands}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        COMMENT "Updating the translations in ${CMAKE_CURRENT_SOURCE_DIR}"
        VERBATIM)
    if(FILESYSTEMVIEW_TOP_LEVEL)
        add_dependencies(lupdate ${name})
    endif()
endfunction()
