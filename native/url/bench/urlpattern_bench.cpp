// URL pattern speed: the store-pages pattern the access policy checks on every page command
// (created and tested per call, as the policy does, and tested alone), a pattern with named
// groups that goes through the regular-expression engine, and how both grow with the length of
// the page address (1 KB to 1 MB of path). The policy pattern's comparison matcher must stay
// linear; the regex path is reported beside it as a ratio.
//   scripts/bench urlpattern

#include "urlpattern/url_pattern.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using velmora::urlpattern::UrlPattern;

namespace {

constexpr const char* store_pattern = "https://store.test/*";
constexpr const char* groups_pattern = "https://store.test/products/:slug/:variant?";
constexpr const char* store_page = "https://store.test/products/usb-c-port?ref=menu#reviews";

UrlPattern must_create(const char* pattern) {
    auto p = UrlPattern::create(pattern);
    if (!p) {
        std::fprintf(stderr, "%s: %s\n", pattern, p.error().c_str());
        std::exit(1);
    }
    return std::move(*p);
}

void BM_PolicyCheck_CreateAndTest(benchmark::State& state) {
    for (auto _ : state) {
        auto p = UrlPattern::create(store_pattern);
        auto matched = p->test(store_page);
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PolicyCheck_CreateAndTest);

void BM_Test_StorePattern(benchmark::State& state) {
    const UrlPattern p = must_create(store_pattern);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.test(store_page));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Test_StorePattern);

void BM_Exec_NamedGroups(benchmark::State& state) {
    const UrlPattern p = must_create(groups_pattern);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.exec("https://store.test/products/usb-c/blk"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Exec_NamedGroups);

// A page address with one long path segment of state.range(0) bytes.
std::string long_page(benchmark::State& state) {
    return "https://store.test/products/" +
           std::string(static_cast<std::size_t>(state.range(0)), 'p');
}

void BM_LongAddress_StorePattern(benchmark::State& state) {
    const UrlPattern p = must_create(store_pattern);
    const std::string page = long_page(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.test(page));
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LongAddress_StorePattern)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

void BM_LongAddress_NamedGroups(benchmark::State& state) {
    const UrlPattern p = must_create(groups_pattern);
    const std::string page = long_page(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.test(page));
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LongAddress_NamedGroups)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

} // namespace

BENCHMARK_MAIN();
