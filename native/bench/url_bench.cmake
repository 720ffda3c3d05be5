# The URL parser benchmark: URLs parsed per second on the web-platform-tests inputs and on store
# URLs, and the growth of the cost with input length. Run by scripts/bench url.
find_package(benchmark REQUIRED)
add_executable(url_bench url_bench.cpp)
target_link_libraries(url_bench PRIVATE velmora_core benchmark::benchmark PkgConfig::SIMDJSON)
target_compile_definitions(url_bench PRIVATE VELMORA_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
velmora_warnings(url_bench)
