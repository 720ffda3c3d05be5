# The storage fuzz targets. With VELMORA_FUZZ=ON (clang) each is a libFuzzer program; in a
# plain build each replays its seed corpus, native/fuzz/corpus/<target>/, as a test.
if(VELMORA_FUZZ)
    # Coverage for the code under test; harmless when another area's targets ask the same.
    target_compile_options(velmora_core PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    # libstdc++ 12 offers std::expected only to compilers that announce C++20 concepts in
    # full; clang 16 implements them but announces an older value.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
        target_compile_options(velmora_core PUBLIC -U__cpp_concepts -D__cpp_concepts=202002L)
    endif()
endif()

function(velmora_storage_fuzz name)
    if(VELMORA_FUZZ)
        add_executable(${name} ${name}.cpp)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    else()
        add_executable(${name} ${name}.cpp storage_fuzz_replay.cpp)
        if(VELMORA_BUILD_TESTS)
            add_test(NAME ${name}_corpus
                     COMMAND ${name} "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
            set_tests_properties(${name}_corpus PROPERTIES LABELS core)
        endif()
    endif()
    target_link_libraries(${name} PRIVATE velmora_core)
    velmora_warnings(${name})
endfunction()

velmora_storage_fuzz(storage_fuzz_settings)
velmora_storage_fuzz(storage_fuzz_catalog)
velmora_storage_fuzz(storage_fuzz_product)
