# The layering check (cmake/core_layers.cmake) on small trees of its own: it passes a tree whose
# folders include only those before them, and refuses one that reaches up or has a folder that
# is no layer.
set(cases
    # file              its include                   holds
    "commands/a.cpp|#include \"guard/b.h\"|YES"
    "guard/a.h|#include \"guard/b.h\"|YES"
    "text/a.cpp|#include \"base/result.h\"|YES"
    "runtime/a.h|#include \"commands/b.h\"|NO"
    "view/a.cpp|#include \"storage/b.h\"|NO"
    "extra/a.h|#include \"text/b.h\"|NO")
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 file)
    list(GET fields 1 line)
    list(GET fields 2 expected)
    set(tree "${BINARY}/layers-tree")
    file(REMOVE_RECURSE "${tree}")
    file(WRITE "${tree}/${file}" "#pragma once\n${line}\n")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${tree} -P "${SCRIPT}"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(expected AND rc)
        string(APPEND failures "\n  ${file} with ${line} was refused: ${err}")
    elseif(NOT expected AND NOT rc)
        string(APPEND failures "\n  ${file} with ${line} passed")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "the layering check:${failures}")
endif()
