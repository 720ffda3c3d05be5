// Saving 20 products (10 already stored, 10 new) into a full catalog and reading it back, for
// the worst-case catalog (300 products of 60 variants, every text at its limit, with non-ASCII
// and escaped characters) and a typical one (300 products of 3 variants), beside the floors in
// the same run: the disk's share of a save (write the temporary file, fsync, rename, read the
// file back; again with the directory's fsync, as the save does) and of a read (read the file,
// parse it with simdjson). Then the peak memory a save allocates, counted by the allocation
// functions below. Prints the ratios at the end.
// read_json is the read behind cached_products (read_saved_json); read_records, the catalog
// as records (read_saved), is shown for information.

#include "storage/catalog.h"
#include "storage/catalog_format.h"
#include "storage/file.h"
#include "storage/offered.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>

// ---- allocation counting: bytes live now and the most ever live since the last reset ----
namespace {
std::atomic<std::size_t> live_bytes{0}, peak_bytes{0};

void* counted(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    const std::size_t now = live_bytes += malloc_usable_size(p);
    for (std::size_t peak = peak_bytes;
         now > peak && !peak_bytes.compare_exchange_weak(peak, now);) {
    }
    return p;
}
void uncounted(void* p) {
    if (p == nullptr) return;
    live_bytes -= malloc_usable_size(p);
    std::free(p);
}
} // namespace

void* operator new(std::size_t n) {
    return counted(std::malloc(n == 0 ? 1 : n));
}
void* operator new[](std::size_t n) {
    return counted(std::malloc(n == 0 ? 1 : n));
}
void* operator new(std::size_t n, std::align_val_t a) {
    return counted(
        std::aligned_alloc(static_cast<std::size_t>(a), (n + static_cast<std::size_t>(a) - 1) &
                                                            ~(static_cast<std::size_t>(a) - 1)));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    uncounted(p);
}

namespace velmora {
namespace {

// ---- the two catalogs ----

// `length` code points cycling through plain letters, two- to four-byte characters and the
// characters the writer escapes (a quote and a backslash).
std::string text_of(std::size_t length, unsigned seed) {
    static const char* const pieces[] = {
        "a", "b",      "c", "d", "e",  "f", "g", "h", "\u00E9",     "i", "j", "k", "\"", "l", "m",
        "n", "\u20AC", "o", "p", "\\", "q", "r", "s", "\U0001F50B", "t", "u", "v", "w",  " ", "x"};
    constexpr std::size_t count = sizeof pieces / sizeof pieces[0];
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
        out += pieces[(i + seed) % count];
    return out;
}

std::string ascii_of(std::size_t length, std::string_view alphabet, unsigned seed) {
    std::string out(length, ' ');
    for (std::size_t i = 0; i < length; ++i)
        out[i] = alphabet[(i * 7 + seed) % alphabet.size()];
    return out;
}

struct Shape {
    const char* name;
    std::size_t variants;
    bool at_limits;
};

constexpr Shape worst{"worst", MAX_VARIANTS, true};
constexpr Shape typical{"typical", 3, false};

// A unique slug of full length for the worst case, a short one for the typical.
std::string slug_of(int id, const Shape& shape) {
    const std::string tail = "-" + std::to_string(id);
    if (!shape.at_limits) return "part" + tail;
    return ascii_of(MAX_SLUG_LENGTH - tail.size(), "abcdefghijklmnopqrstuvwxyz0123456789-", id) +
           tail;
}

Product product_of(int id, const Shape& shape) {
    const auto u = static_cast<unsigned>(id);
    Product p{.slug = slug_of(id, shape),
              .name = shape.at_limits ? text_of(PRODUCT_NAME_LIMIT, u)
                                      : "Display assembly " + std::to_string(id),
              .category = shape.at_limits ? text_of(CATEGORY_LIMIT, u + 3) : "Screens",
              .variants = {}};
    for (std::size_t v = 0; v < shape.variants; ++v) {
        const auto seed = u * 61 + static_cast<unsigned>(v);
        p.variants.push_back(
            {.sku = shape.at_limits ? ascii_of(MAX_SKU_LENGTH, "ABCabc0189._-", seed)
                                    : "DA-" + std::to_string(seed),
             .name = shape.at_limits ? text_of(VARIANT_NAME_LIMIT, seed) : "Black, OEM",
             .base_price_cents =
                 v % 5 == 4 ? std::nullopt : std::optional<std::int64_t>(1999 + seed % 100000),
             .stock = shape.at_limits ? text_of(STOCK_LIMIT, seed + 1) : "In stock"});
    }
    return p;
}

struct Fixture {
    std::filesystem::path dir;
    std::string initial;          // saved.json before each save: 300 products, compact
    std::vector<Product> offered; // 10 already stored (spread over the catalog), 10 new
    std::string after;            // saved.json after the save
};

std::filesystem::path bench_dir;

Fixture& fixture(const Shape& shape) {
    static std::map<std::string, Fixture> made;
    auto [at, fresh] = made.try_emplace(shape.name);
    Fixture& f = at->second;
    if (!fresh) return f;
    f.dir = bench_dir / shape.name;
    std::filesystem::create_directories(f.dir);
    Saved saved{.at = "2026-12-22T03:00:00.000Z", .items = {}};
    for (int id = 0; id < static_cast<int>(MAX_SAVED_PRODUCTS); ++id)
        saved.items.push_back(product_of(id, shape));
    f.initial = saved_json(saved);
    for (int i = 0; i < 10; ++i)
        f.offered.push_back(product_of(i * 29 + 3, shape));
    for (int i = 0; i < 10; ++i)
        f.offered.push_back(product_of(1000 + i, shape));
    (void)replace_file(f.dir / "saved.json", f.initial);
    if (!save_products(f.dir, f.offered, "2026-12-22T03:04:05.000Z")) std::abort();
    f.after = read_file(f.dir / "saved.json", SAVED_FILE_LIMIT).value();
    return f;
}

void reset(Fixture& f, benchmark::State& state) {
    state.PauseTiming();
    if (!replace_file(f.dir / "saved.json", f.initial)) std::abort();
    state.ResumeTiming();
}

void save(benchmark::State& state, const Shape& shape) {
    Fixture& f = fixture(shape);
    for (auto _ : state) {
        reset(f, state);
        if (!save_products(f.dir, f.offered, "2026-12-22T03:04:05.000Z"))
            state.SkipWithError("save failed");
    }
    state.counters["file_bytes"] = static_cast<double>(f.after.size());
}

// What any save must do at the least: read the old file, and the same bytes through the
// temporary file, forced to the disk and renamed; `sync_dir` adds the directory's fsync that
// makes the rename itself durable, as the save does.
void disk_floor(benchmark::State& state, const Shape& shape, bool sync_dir) {
    Fixture& f = fixture(shape);
    const auto file = f.dir / "floor.json", temporary = f.dir / "floor.tmp";
    if (!replace_file(file, f.initial)) std::abort();
    for (auto _ : state) {
        auto text = read_file(file, SAVED_FILE_LIMIT);
        benchmark::DoNotOptimize(text);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 ||
            ::write(fd, f.after.data(), f.after.size()) != static_cast<ssize_t>(f.after.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0)
            state.SkipWithError("disk floor failed");
        if (sync_dir) {
            const int dir = ::open(f.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0)
                state.SkipWithError("directory sync failed");
        }
    }
}

void read_json(benchmark::State& state, const Shape& shape) {
    Fixture& f = fixture(shape);
    (void)replace_file(f.dir / "saved.json", f.after);
    for (auto _ : state)
        benchmark::DoNotOptimize(read_saved_json(f.dir));
}

void read_records(benchmark::State& state, const Shape& shape) {
    Fixture& f = fixture(shape);
    (void)replace_file(f.dir / "saved.json", f.after);
    for (auto _ : state)
        benchmark::DoNotOptimize(read_saved(f.dir));
}

// Reading the file and a bare simdjson parse of it, nothing checked or built.
void read_floor(benchmark::State& state, const Shape& shape) {
    Fixture& f = fixture(shape);
    (void)replace_file(f.dir / "saved.json", f.after);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        const auto text =
            read_file(f.dir / "saved.json", SAVED_FILE_LIMIT, simdjson::SIMDJSON_PADDING);
        simdjson::dom::element root;
        if (!text || parser.parse(*text).get(root)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
}

// The most bytes live at once during one save, above what was live before it.
std::size_t save_peak_bytes(const Shape& shape) {
    Fixture& f = fixture(shape);
    if (!replace_file(f.dir / "saved.json", f.initial)) std::abort();
    const std::size_t before = live_bytes;
    peak_bytes = before;
    if (!save_products(f.dir, f.offered, "2026-12-22T03:04:05.000Z")) std::abort();
    return peak_bytes - before;
}

// Collects the median real time of every benchmark while printing as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median_ms[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> median_ms;
};

// Prints a figure beside its floor; a target of 0 marks a figure shown for information only.
void print_ratio(const Collector& c, const std::string& what, const std::string& floor,
                 double target) {
    if (!c.median_ms.contains(what) || !c.median_ms.contains(floor)) return; // filtered out
    const double a = c.median_ms.at(what), b = c.median_ms.at(floor);
    std::printf("  %-22s %9.3f ms   %-20s %9.3f ms   ratio %5.2f", what.c_str(), a, floor.c_str(),
                b, a / b);
    if (target > 0) std::printf("  (target <= %.1f) %s", target, a / b <= target ? "ok" : "MISSED");
    std::printf("\n");
}

} // namespace
} // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    std::string pattern = (std::filesystem::current_path() / "storage-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    bench_dir = pattern;

    for (const Shape* shape : {&worst, &typical}) {
        const std::string n = shape->name;
        benchmark::RegisterBenchmark(("save/" + n).c_str(), save, *shape);
        benchmark::RegisterBenchmark(("disk_floor/" + n).c_str(), disk_floor, *shape, false);
        benchmark::RegisterBenchmark(("durable_floor/" + n).c_str(), disk_floor, *shape, true);
        benchmark::RegisterBenchmark(("read_json/" + n).c_str(), read_json, *shape);
        benchmark::RegisterBenchmark(("read_records/" + n).c_str(), read_records, *shape);
        benchmark::RegisterBenchmark(("read_floor/" + n).c_str(), read_floor, *shape);
    }
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5", unit = "--benchmark_time_unit=ms";
    args.insert(args.begin() + 1, {repetitions.data(), unit.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\nRatios of medians in this run:\n");
    for (const std::string n : {"worst", "typical"}) {
        print_ratio(collector, "save/" + n, "disk_floor/" + n, n == "worst" ? 1.3 : 2.0);
        print_ratio(collector, "save/" + n, "durable_floor/" + n, 0);
        print_ratio(collector, "read_json/" + n, "read_floor/" + n, 1.5);
        print_ratio(collector, "read_records/" + n, "read_floor/" + n, 0); // read_saved, records
    }
    std::printf("\nPeak memory allocated by one save:\n");
    for (const Shape* shape : {&worst, &typical}) {
        const double file = static_cast<double>(fixture(*shape).after.size());
        const double peak = static_cast<double>(save_peak_bytes(*shape));
        std::printf(
            "  %-8s file %10.0f bytes   peak %10.0f bytes   ratio %4.2f  (target <= 3.0) %s\n",
            shape->name, file, peak, peak / file, peak / file <= 3.0 ? "ok" : "MISSED");
    }
    std::filesystem::remove_all(bench_dir);
    benchmark::Shutdown();
    return 0;
}
