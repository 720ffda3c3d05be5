#include "storage/catalog.h"

#include "storage_support.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>

namespace velmora {
namespace {

using support::product;
using support::TempDir;
using support::variant;

// The product of save number n: a few variants with long names, so that each write takes a
// while and a kill lands inside it now and then.
Product product_of(int n) {
    std::vector<Variant> variants;
    for (int v = 0; v < 4; ++v)
        variants.push_back(
            variant("SKU-" + std::to_string(v), n, std::string(150, 'a' + v % 26), "In stock"));
    return product("p" + std::to_string(n), std::move(variants),
                   "Product " + std::to_string(n) + std::string(180, 'x'));
}

// The catalog after saves 1..n, each offering product_of(i) with the time stamp "i".
Saved catalog_after(int n) {
    Saved saved{.at = std::to_string(n), .items = {}};
    for (int i = n; i >= 1 && saved.items.size() < MAX_SAVED_PRODUCTS; --i)
        saved.items.push_back(product_of(i));
    return saved;
}

// Saves forever, continuing after the last save that reached the file.
[[noreturn]] void keep_saving(const std::filesystem::path& dir) {
    const Saved now = read_saved(dir);
    for (int n = now.at.empty() ? 1 : std::stoi(now.at) + 1;; ++n) {
        if (!save_products(dir, {product_of(n)}, std::to_string(n))) _exit(2);
    }
}

TEST(CatalogCrash, KilledSaveLeavesTheLastCompleteCatalog) {
    TempDir dir;
    std::mt19937 random(20261222);
    int last_seen = 0;
    for (int round = 0; round < 30; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) keep_saving(dir.path());
        // The first round lets one save through, however slow the disk, so that every later
        // kill has a catalog to lose.
        for (int waited = 0;
             round == 0 && waited < 10'000 && !std::filesystem::exists(dir / "saved.json");
             ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(200, 15'000)(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the saving child stopped on its own, status " << status;

        const Saved saved = read_saved(dir.path());
        if (saved == Saved{}) {
            ASSERT_EQ(last_seen, 0) << "round " << round << ": the catalog was lost after a save";
            continue;
        }
        const int n = std::stoi(saved.at);
        ASSERT_GE(n, last_seen) << "round " << round;
        ASSERT_EQ(saved, catalog_after(n))
            << "round " << round << ": not a catalog that was written";
        last_seen = n;
    }
    EXPECT_GT(last_seen, 1) << "no save completed after the first";
}

} // namespace
} // namespace velmora
