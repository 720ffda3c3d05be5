/*
 * Checks with random catalogs that reading gives back the records written and that writing them
 * again gives the same bytes. A Generator seeded from the test parameter makes the records, so a
 * failing seed can be run again. One test sends offers through save_products, eight in a row into
 * one directory, so that later saves meet a catalog already there; the other stores records that
 * never passed the checks on offers. Both end on saves with an empty offer, which must leave the
 * catalog's content as it was.
 */
#include "storage/catalog.h"

#include "storage/catalog_format.h"
#include "storage/offered.h"
#include "storage_support.h"

#include <random>

namespace velmora {
namespace {

using support::read_text;
using support::TempDir;
using support::write_text;

// Random records whose texts mix plain ASCII with what a writer can get wrong: quotes,
// backslashes, control characters, two- to four-byte characters; slugs, skus and prices are
// valid most of the time and invalid now and then.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // The length counts pieces, not bytes: a piece takes up to four bytes, so text(230) can reach
    // 920. Each piece is a complete character, which keeps the result valid UTF-8.
    std::string text(std::size_t max_length) {
        static const std::vector<std::string> pieces = {"a",
                                                        "Z",
                                                        "7",
                                                        " ",
                                                        "-",
                                                        "\"",
                                                        "\\",
                                                        "/",
                                                        "\t",
                                                        "\n",
                                                        std::string(1, '\0'),
                                                        "\x1f",
                                                        "\x7f",
                                                        "\u0085",
                                                        "\u00E9",
                                                        "\u20AC",
                                                        "\u2028",
                                                        "\U0001F50B",
                                                        "{",
                                                        "}",
                                                        ",",
                                                        ":"};
        std::string out;
        const std::size_t length = pick(max_length);
        for (std::size_t i = 0; i < length; ++i)
            out += pieces[pick(pieces.size() - 1)];
        return out;
    }

    // The alphabet must not be empty and max_length must not be below min_length, since the
    // unsigned subtractions would wrap round.
    std::string from(std::string_view alphabet, std::size_t min_length, std::size_t max_length) {
        std::string out(min_length + pick(max_length - min_length), ' ');
        for (char& c : out)
            c = alphabet[pick(alphabet.size() - 1)];
        return out;
    }

    // Six equally likely draws: one gives no price, one gives -1 to -6, one gives 100,000,000 to
    // 100,000,002, and the other three give 0 to 100,000,000. The cast comes before the minus sign
    // because negating the unsigned value would wrap.
    std::optional<std::int64_t> price() {
        switch (pick(5)) {
        case 0:
            return std::nullopt;
        case 1:
            return -static_cast<std::int64_t>(pick(5)) - 1;
        case 2:
            return 100'000'000 + static_cast<std::int64_t>(pick(2));
        default:
            return static_cast<std::int64_t>(pick(100'000'000));
        }
    }

    Product product() {
        Product p;
        p.slug = pick(10) == 0 ? from("abcXYZ_/ ", 0, 8)
                               : from("abcdefghijklmnopqrstuvwxyz0123456789-", 1, 12);
        p.name = text(230);
        p.category = text(140);
        // One product in eleven on average gets 61 to 71 variants, the others 0 to 4.
        const std::size_t variants = pick(10) == 0 ? 61 + pick(10) : pick(4);
        for (std::size_t i = 0; i < variants; ++i) {
            p.variants.push_back(
                {.sku = pick(8) == 0 ? from("ab .,+", 0, 70) : from("ABCabc019._-", 1, 64),
                 .name = text(180),
                 .base_price_cents = price(),
                 .stock = text(50)});
        }
        return p;
    }

    std::vector<Product> offer() {
        std::vector<Product> out(pick(MAX_OFFERED_PRODUCTS));
        for (auto& p : out)
            p = product();
        return out;
    }

    // Both ends are included, so pick(10) has eleven outcomes, and callers that index pass the
    // size less one.
    std::size_t pick(std::size_t max) {
        return std::uniform_int_distribution<std::size_t>(0, max)(random_);
    }

private:
    std::mt19937 random_;
};

class RoundTripTest : public ::testing::TestWithParam<unsigned> {};

// Whatever the program wrote reads back as the same records, and writing those again gives
// the same bytes, whichever way the file is read.
TEST_P(RoundTripTest, WrittenCatalogReadsBackAndRewritesIdentically) {
    TempDir dir;
    Generator generate(GetParam());
    for (int save = 0; save < 8; ++save) {
        const std::vector<Product> offered = generate.offer();
        const std::string at = generate.text(60);
        ASSERT_TRUE(save_products(dir.path(), offered, at));

        const std::string bytes = read_text(dir / "saved.json").value();
        const Saved saved = read_saved(dir.path());
        const std::vector<Product> retained = retain_offered(offered);
        // Must come before std::equal, which is given no end for the catalog and would read past
        // it if fewer items were stored. Products from earlier saves may follow the retained ones.
        ASSERT_GE(saved.items.size(), retained.size());
        EXPECT_TRUE(std::equal(retained.begin(), retained.end(), saved.items.begin()))
            << "the retained products lead the catalog as they were checked and clipped";
        EXPECT_EQ(saved_json(saved), bytes);
        EXPECT_EQ(read_saved_json(dir.path()), bytes);
        ASSERT_TRUE(scan_compact(bytes)) << "the program's own output is in compact form";

        // Read the slow way, from an indented copy, the records are the same too.
        write_text(dir / "saved.json", " " + bytes + "\n");
        // The added space and newline are not in the writer's form, so this read cannot take the
        // compact path.
        EXPECT_EQ(read_saved(dir.path()), saved);
        // With nothing offered the stored time stamp stays too: the bytes compared next still hold
        // `at`, not "ignored".
        ASSERT_TRUE(save_products(dir.path(), {}, "ignored"));
        EXPECT_EQ(read_text(dir / "saved.json"), bytes) << "rebuilt in the same bytes";
        ASSERT_TRUE(save_products(dir.path(), {}, "ignored"));
        EXPECT_EQ(read_text(dir / "saved.json"), bytes) << "copied through in the same bytes";
    }
}

// The upper end is left out, so the seeds are 1 to 20, and each runs both tests of the fixture.
INSTANTIATE_TEST_SUITE_P(Seeds, RoundTripTest, ::testing::Range(1u, 21u));

// Stored catalogs not made by this program (any texts, any prices) survive the same way.
TEST_P(RoundTripTest, AnyValidCatalogRewritesAsItWasRead) {
    Generator generate(GetParam());
    Saved saved{.at = generate.text(60), .items = {}};
    // The count is drawn once, before the loop, and may be 0, so an empty catalog with a random
    // time stamp can occur too.
    for (std::size_t i = generate.pick(30); i > 0; --i)
        saved.items.push_back(generate.product());
    const std::string bytes = saved_json(saved);

    TempDir dir;
    write_text(dir / "saved.json", bytes);
    EXPECT_EQ(read_saved(dir.path()), saved);
    EXPECT_EQ(read_saved_json(dir.path()), bytes);
    // Neither the empty offer nor the empty time stamp may replace what is stored.
    ASSERT_TRUE(save_products(dir.path(), {}, ""));
    EXPECT_EQ(read_text(dir / "saved.json"), bytes);
}

} // namespace
} // namespace velmora
