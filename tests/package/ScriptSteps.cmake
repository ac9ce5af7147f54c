# SPDX-License-Identifier: BSD-3-Clause
# What the package tests' cmake -P scripts share. STEP_PREFIX begins their messages.

# require_inputs(<variable>...): stops unless each was given with -D.
function(require_inputs)
    get_filename_component(script "${CMAKE_SCRIPT_MODE_FILE}" NAME)
    foreach(input ${ARGN})
        if(NOT ${input})
            message(FATAL_ERROR "${script} needs -D${input}=...")
        endif()
    endforeach()
endfunction()

# run_step(<name> <command>...): runs the command, and stops if it fails.
function(run_step name)
    message(STATUS "${STEP_PREFIX}: ${name}")
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${STEP_PREFIX}: ${name} failed (${result})")
    endif()
endfunction()
