# The C++ code blocks of the docs (```cpp … ```), each compiled against the core as a file of
# its own, so that what the docs show is what the code takes.
set(failures "")
set(count 0)
foreach(doc IN LISTS DOCS)
    file(READ "${doc}" text)
    # A list item may hold no ";" of its own: the code's are kept as a mark until it is written.
    string(REPLACE ";" "@SEMICOLON@" text "${text}")
    string(REGEX MATCHALL "```cpp\n[^`]*```" blocks "${text}")
    foreach(block IN LISTS blocks)
        math(EXPR count "${count} + 1")
        string(REGEX REPLACE "^```cpp\n" "" code "${block}")
        string(REGEX REPLACE "```$" "" code "${code}")
        set(source "${BINARY}/docs-example-${count}.cpp")
        string(REPLACE "@SEMICOLON@" ";" code "${code}")
        file(WRITE "${source}" "${code}")
        execute_process(
            COMMAND "${COMPILER}" -std=c++23 -fsyntax-only "-I${CORE}" "-I${BASE}" "-I${URL}"
                    "-I${GENERATED}" "${source}"
            RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
        if(rc)
            string(APPEND failures "\n  a block of ${doc} does not compile:\n${err}")
        endif()
    endforeach()
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "no C++ code block in ${DOCS}")
endif()
if(failures)
    message(FATAL_ERROR "the docs' examples:${failures}")
endif()
