# The helpers that register a library's tests, benchmarks and fuzz targets. Each library's folder
# registers its own, linking only that library (LINK, velmora_core when not given), so a test of a
# lower floor cannot reach the floors above it.

if(VELMORA_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    find_package(benchmark REQUIRED)
endif()

# velmora_test(NAME [LINK library] SOURCES...): one GoogleTest program.
function(velmora_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LINK" "")
    if(NOT arg_LINK)
        set(arg_LINK velmora_core)
    endif()
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${arg_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        VELMORA_ROOT_DIR="${VELMORA_ROOT}"
        VELMORA_DIST_DIR="${VELMORA_DIST_DIR}")
    velmora_warnings(${name})
    # GCC 12 at -O2 reports maybe-uninitialized for moves of std::variant values that the test
    # tables build; a known false positive there. The program's own code keeps the warning.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS core)
endfunction()

# velmora_bench(NAME [LINK library]): the benchmark built from NAME.cpp, placed in bench/ of the
# build tree where scripts/bench runs it (run by scripts/bench, not by the tests).
function(velmora_bench name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LINK" "")
    if(NOT arg_LINK)
        set(arg_LINK velmora_core)
    endif()
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE ${arg_LINK} benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
    velmora_warnings(${name})
endfunction()

# velmora_fuzz(NAME CORPUS [LINK library]): the libFuzzer target built from NAME.cpp, placed in
# fuzz/ of the build tree (VELMORA_FUZZ=ON with clang); in a plain build the test NAME_corpus
# replays corpus/CORPUS/ beside NAME.cpp.
function(velmora_fuzz name corpus)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "LINK" "")
    if(NOT arg_LINK)
        set(arg_LINK velmora_core)
    endif()
    if(VELMORA_FUZZ)
        add_executable(${name} ${name}.cpp)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    else()
        add_executable(${name} ${name}.cpp "${PROJECT_SOURCE_DIR}/fuzz/fuzz_replay.cpp")
        if(VELMORA_BUILD_TESTS)
            add_test(NAME ${name}_corpus
                     COMMAND ${name} "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${corpus}")
            set_tests_properties(${name}_corpus PROPERTIES LABELS core)
        endif()
    endif()
    target_link_libraries(${name} PRIVATE ${arg_LINK})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    velmora_warnings(${name})
endfunction()

# velmora_fuzz_instrument(LIBRARY): with VELMORA_FUZZ, the library's code carries the coverage
# that libFuzzer steers by.
function(velmora_fuzz_instrument library)
    if(NOT VELMORA_FUZZ)
        return()
    endif()
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    # libstdc++ 12 offers std::expected only to compilers that announce C++20 concepts in
    # full; clang 16 implements them but announces an older value.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
        target_compile_options(${library} PUBLIC -U__cpp_concepts -D__cpp_concepts=202002L)
    endif()
endfunction()
