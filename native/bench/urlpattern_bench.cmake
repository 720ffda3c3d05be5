# The URL pattern benchmark: policy checks per second and growth with the page address's
# length. Run by scripts/bench urlpattern.
find_package(benchmark REQUIRED)
add_executable(urlpattern_bench urlpattern_bench.cpp)
target_link_libraries(urlpattern_bench PRIVATE velmora_core benchmark::benchmark)
velmora_warnings(urlpattern_bench)
