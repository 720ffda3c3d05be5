# The storage benchmark: saving into and reading back a full catalog, beside the floors of the
# same work done by the disk and by the parser alone. Run by scripts/bench storage.
find_package(benchmark REQUIRED)
add_executable(storage_bench storage_bench.cpp)
target_link_libraries(storage_bench PRIVATE velmora_core benchmark::benchmark)
velmora_warnings(storage_bench)
