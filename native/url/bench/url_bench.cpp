// URL parser throughput: the web-platform-tests inputs, realistic store URLs, and inputs of
// 1 KB, 10 KB and 100 KB with one long part each. Each long-input family reports its fitted
// complexity: the parse time per byte must stay flat as the input grows.
//   scripts/bench url

#include "url/url.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace velmora::url;

namespace {

// One URL to parse. Without a base the text is parsed on its own.
struct Input {
    std::string text;
    std::optional<Url> base;
};

// Loads the conformance inputs, both valid and invalid ones. An unreadable file ends the program,
// since a run over an empty list would report meaningless figures.
std::vector<Input> wpt_inputs() {
    // The parser owns the memory that the string views below point into, so the texts are copied
    // into each Input before it goes away.
    simdjson::dom::parser parser;
    simdjson::dom::array cases;
    if (parser.load(VELMORA_WPT_DIR "/urltestdata.json").get(cases)) {
        std::fprintf(stderr, "urltestdata.json cannot be read\n");
        std::exit(1);
    }
    std::vector<Input> inputs;
    for (auto item : cases) {
        simdjson::dom::object object;
        // An entry that is not an object holds no test case and is skipped.
        if (item.get_object().get(object)) continue;
        std::string_view input, base;
        if (object["input"].get_string().get(input)) continue;
        Input in{std::string(input), std::nullopt};
        // A base that is absent or null fails get_string, and the input then stays without one.
        if (!object["base"].get_string().get(base)) {
            auto parsed = parse(base);
            // An input whose base does not parse is left out, because parsing it without the base
            // would measure a different path.
            if (!parsed) continue;
            in.base = std::move(*parsed);
        }
        inputs.push_back(std::move(in));
    }
    return inputs;
}

// Times whole passes over the list, so items are iterations times inputs. The byte count covers
// the input texts but not their bases.
void parse_all(benchmark::State& state, const std::vector<Input>& inputs) {
    std::size_t bytes = 0;
    for (const auto& in : inputs)
        bytes += in.text.size();
    for (auto _ : state) {
        for (const auto& in : inputs) {
            // The result is not checked: rejected inputs are part of the workload. DoNotOptimize
            // keeps the compiler from dropping a parse whose result is unused.
            auto url = parse(in.text, in.base ? &*in.base : nullptr);
            benchmark::DoNotOptimize(url);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * inputs.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_WptInputs(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles on an
    // iteration count, and the file should be read only once.
    static const std::vector<Input> inputs = wpt_inputs();
    parse_all(state, inputs);
}
BENCHMARK(BM_WptInputs);

void BM_StoreUrls(benchmark::State& state) {
    static const std::vector<Input> inputs = [] {
        // The dereference relies on this literal being a valid URL.
        const Url page = *parse("https://store.test/products/screen-x1?variant=2");
        std::vector<Input> v;
        for (const char* text :
             {"https://store.test/workspace",
              "https://store.test/products/screen-x1?variant=2#specs",
              "https://store.test/workspace/scan?code=4006381333931",
              "https://store.test/api/desktop/products?slugs=screen-x1,battery-b7",
              "https://store.test/orders?page=2&sort=-created", "velmora://localhost/index.html",
              "https://www.supplier-partner.example/datasheets/x1.pdf", "mailto:sales@store.test",
              "tel:+4930123456"})
            v.push_back({text, std::nullopt});
        // These are relative references, which parse only against a base, so each carries a copy
        // of the page.
        for (const char* text : {"/cart", "../catalog?q=usb-c", "?variant=3", "#reviews"})
            v.push_back({text, page});
        return v;
    }();
    parse_all(state, inputs);
}
BENCHMARK(BM_StoreUrls);

// One long part, n bytes of it.
void long_input(benchmark::State& state, const std::function<std::string(std::size_t)>& make) {
    // Built before the timed loop, so only parsing is measured.
    const std::string input = make(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto url = parse(input);
        if (!url) state.SkipWithError(url.error().c_str());
        benchmark::DoNotOptimize(url);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    // The fit uses the requested size. The fixed text around the long part adds a few bytes, which
    // matter less as n grows.
    state.SetComplexityN(state.range(0));
}

// Appends whole units until there are at least n bytes, so the result can overshoot: "part/" for
// 1024 gives 205 units, 1025 bytes. The unit must not be empty, or the loop would not end for n
// above 0.
std::string repeat(std::string_view unit, std::size_t n) {
    std::string out;
    while (out.size() < n)
        out.append(unit);
    return out;
}

// Pastes expr into a lambda whose parameter is n, which is how the uses below can name n. Each
// benchmark runs at 1024, 10240 and 102400 bytes and is fitted against linear growth.
#define LONG_INPUT(name, expr)                                                                     \
    void name(benchmark::State& state) {                                                           \
        long_input(state, [](std::size_t n) { return expr; });                                     \
    }                                                                                              \
    BENCHMARK(name)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10)->Complexity(benchmark::oN)

LONG_INPUT(BM_LongPathSegment, "https://store.test/" + repeat("a", n));
LONG_INPUT(BM_ManyPathSegments, "https://store.test/" + repeat("part/", n));
// Each unit adds a segment and removes it again, so the path stays short while the work grows.
LONG_INPUT(BM_ManyDotSegments, "https://store.test/" + repeat("a/../", n));
LONG_INPUT(BM_ManyLeadingDotDots, "https://store.test/" + repeat("../", n) + "cart");
LONG_INPUT(BM_PercentEncodedPath, "https://store.test/" + repeat("\xC3\xBC ", n));
LONG_INPUT(BM_LongQuery, "https://store.test/search?q=" + repeat("usb-c&", n));
LONG_INPUT(BM_LongFragment, "https://store.test/#" + repeat("x", n));
LONG_INPUT(BM_LongHostLabel, "https://" + repeat("a", n) + ".test/");
LONG_INPUT(BM_ManyHostLabels, "https://" + repeat("a.", n) + "test/");
// Only the last "@" ends the userinfo. The earlier ones belong to it and have to be
// percent-encoded.
LONG_INPUT(BM_LongUserinfo, "https://" + repeat("u:p@", n) + "store.test/");
LONG_INPUT(BM_LongOpaquePath, "mailto:" + repeat("a b ", n));
// The parser drops tabs and newlines, so one byte in three reaches the path.
LONG_INPUT(BM_TabsAndNewlines, "https://store.test/" + repeat("a\t\n", n));
LONG_INPUT(BM_InvalidUtf8, "https://store.test/" + repeat("\xFF", n));
LONG_INPUT(BM_LongScheme, repeat("a", n) + "://store.test/");

} // namespace

BENCHMARK_MAIN();
