# The URL pattern fuzz target. With VELMORA_FUZZ=ON (clang) it is a libFuzzer program; in a
# plain build it replays its seed corpus, native/fuzz/corpus/urlpattern/, as a test.
if(VELMORA_FUZZ)
    # Coverage for the code under test (the same flags as the other areas' targets ask for).
    target_compile_options(velmora_core PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
        # libstdc++ 12 offers std::expected only to compilers announcing C++20 concepts in full.
        target_compile_options(velmora_core PUBLIC -U__cpp_concepts -D__cpp_concepts=202002L)
    endif()
    add_executable(urlpattern_fuzz urlpattern_fuzz.cpp)
    target_compile_options(urlpattern_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(urlpattern_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
else()
    add_executable(urlpattern_fuzz urlpattern_fuzz.cpp urlpattern_fuzz_replay.cpp)
    if(VELMORA_BUILD_TESTS)
        add_test(NAME urlpattern_fuzz_corpus
                 COMMAND urlpattern_fuzz "${CMAKE_CURRENT_SOURCE_DIR}/corpus/urlpattern")
        set_tests_properties(urlpattern_fuzz_corpus PROPERTIES LABELS core)
    endif()
endif()
target_link_libraries(urlpattern_fuzz PRIVATE velmora_core)
velmora_warnings(urlpattern_fuzz)
