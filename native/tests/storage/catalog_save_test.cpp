/*
 * Tests save_products: how offered products merge into the stored catalog, what happens when the
 * file is unusable, and what a failed write leaves behind. The merge cases write a catalog with
 * store, call save_products once and compare both the value that read_saved returns and the exact
 * bytes of saved.json. Listing the directory afterwards shows whether a temporary file or a
 * damaged copy was left. Expected catalogs are built with the same small helpers as the stored
 * ones, newest product first.
 */
#include "storage/catalog.h"

#include "storage/catalog_format.h"
#include "storage/offered.h"
#include "storage_support.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace velmora {
namespace {

using support::error_of;
using support::FileSizeLimit;
using support::names_in;
using support::product;
using support::read_text;
using support::TempDir;
using support::variant;
using support::write_text;

std::vector<Product> products(std::initializer_list<std::string> slugs) {
    std::vector<Product> out;
    for (const auto& slug : slugs)
        out.push_back(product(slug));
    return out;
}

std::vector<Product> numbered(int count, std::string_view prefix) {
    std::vector<Product> out;
    for (int i = 0; i < count; ++i)
        out.push_back(product(std::string(prefix) + std::to_string(i)));
    return out;
}

// How the stored catalog sits in saved.json before the save: the program's compact form is
// copied through, any other form is rebuilt; both must give the same catalog.
enum class Form { Compact, Indented };

void store(const TempDir& dir, const Saved& saved, Form form) {
    const std::string text = saved_json(saved);
    // The indented form merely surrounds the compact text with white space, which is enough for
    // the compact scanner to refuse it while the catalog in it stays the same.
    write_text(dir / "saved.json", form == Form::Compact ? text : "\n  " + text + "\n");
}

struct MergeCase {
    const char* name;
    Saved stored;
    std::vector<Product> offered;
    std::string at;
    Saved expected;
};

class MergeTest : public ::testing::TestWithParam<std::tuple<MergeCase, Form>> {};

// The stored form must not show in the result: for both forms the file is compared byte for byte
// with what saved_json writes. The directory may hold saved.json alone, so a temporary file left
// over, or a usable catalog put aside as damaged, fails the test.
TEST_P(MergeTest, PutsTheRetainedProductsFirst) {
    const auto& [c, form] = GetParam();
    TempDir dir;
    store(dir, c.stored, form);
    ASSERT_TRUE(save_products(dir.path(), c.offered, c.at));
    EXPECT_EQ(read_saved(dir.path()), c.expected);
    EXPECT_EQ(read_text(dir / "saved.json"), saved_json(c.expected)) << "written in compact form";
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"saved.json"});
}

Saved catalog(std::string at, std::vector<Product> items) {
    return {std::move(at), std::move(items)};
}

std::vector<Product> concat(std::vector<Product> a, const std::vector<Product>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Product x_new = product("x", {variant("NEW", 9, "new")}, "New x");

// An offer goes to the front and displaces the stored product with its slug; offered products with
// equal slugs both stay. An offer that fails the checks, such as slug "BAD" or the variant "bad
// sku", displaces nothing, and if none is left the time stamp stays T0 as well. Stored products
// are not checked again, so "Odd Slug" survives. The limit of 300 applies when something is added:
// 305 stored products stay 305 after an empty offer.
INSTANTIATE_TEST_SUITE_P(
    Catalogs, MergeTest,
    ::testing::Combine(
        ::testing::Values(
            MergeCase{
                "IntoEmpty", {}, products({"a", "b"}), "T1", catalog("T1", products({"a", "b"}))},
            MergeCase{"SavedAgainMovesToTheFrontWithNewContent",
                      catalog("T0", products({"a", "x", "b"})),
                      {x_new},
                      "T1",
                      catalog("T1", {x_new, product("a"), product("b")})},
            MergeCase{"NewInFrontOfOld", catalog("T0", products({"a", "b"})), products({"c"}), "T1",
                      catalog("T1", products({"c", "a", "b"}))},
            MergeCase{"NothingRetainedKeepsCatalogAndAt", catalog("T0", products({"a"})),
                      products({"BAD", "no_good"}), "T1", catalog("T0", products({"a"}))},
            MergeCase{"NothingOfferedKeepsCatalogAndAt",
                      catalog("T0", products({"a"})),
                      {},
                      "T1",
                      catalog("T0", products({"a"}))},
            MergeCase{"NothingRetainedIntoEmpty", {}, products({"BAD"}), "T1", Saved{}},
            MergeCase{"OfferedDuplicatesBothStay",
                      catalog("T0", products({"p", "q"})),
                      {product("p", {variant("A")}), product("p", {variant("B")})},
                      "T1",
                      catalog("T1", {product("p", {variant("A")}), product("p", {variant("B")}),
                                     product("q")})},
            MergeCase{"DroppedOfferDoesNotDisplace",
                      catalog("T0", products({"a", "b"})),
                      {product("a", {variant("bad sku")}), product("c")},
                      "T1",
                      catalog("T1", products({"c", "a", "b"}))},
            MergeCase{"AtClippedTo40",
                      {},
                      products({"a"}),
                      std::string(50, '7'),
                      catalog(std::string(40, '7'), products({"a"}))},
            MergeCase{"AtControlsRemoved",
                      {},
                      products({"a"}),
                      "2026-01-01\nT00",
                      catalog("2026-01-01T00", products({"a"}))},
            MergeCase{"FullCatalogLosesTheOldest", catalog("T0", numbered(300, "s")),
                      products({"new"}), "T1",
                      catalog("T1", concat(products({"new"}),
                                           [] {
                                               auto v = numbered(300, "s");
                                               // The last product is the oldest: "new" plus s0 to
                                               // s298 make 300, and s299 is lost.
                                               v.pop_back();
                                               return v;
                                           }()))},
            MergeCase{"FullCatalogSavedAgainLosesNothing", catalog("T0", numbered(300, "s")),
                      products({"s150"}), "T1",
                      catalog("T1",
                              [] {
                                  auto v = numbered(300, "s");
                                  // Moves s150 to the front and shifts s0 to s149 back by one;
                                  // s151 to s299 keep their places. The offer replaces a stored
                                  // product, so the count stays 300 and nothing is cut.
                                  std::rotate(v.begin(), v.begin() + 150, v.begin() + 151);
                                  return v;
                              }())},
            MergeCase{"TwentyIntoFullCatalog", catalog("T0", numbered(300, "s")), numbered(20, "n"),
                      "T1",
                      catalog("T1", concat(numbered(20, "n"),
                                           [] {
                                               auto v = numbered(300, "s");
                                               // Twenty new products leave room for 280 old ones,
                                               // s0 to s279.
                                               v.resize(280);
                                               return v;
                                           }()))},
            MergeCase{"OversizedFileCutOnlyWhenProductsAreAdded", catalog("T0", numbered(305, "s")),
                      products({"s0"}), "T1",
                      catalog("T1",
                              [] {
                                  auto v = numbered(305, "s");
                                  // The offered s0 displaces the stored s0, which leaves 305
                                  // products with s0 in front as before; the cut to 300 then drops
                                  // s300 to s304.
                                  v.resize(300);
                                  return v;
                              }())},
            MergeCase{"OversizedFileKeptWhenNothingIsAdded",
                      catalog("T0", numbered(305, "s")),
                      {},
                      "T1",
                      catalog("T0", numbered(305, "s"))},
            MergeCase{"StoredProductsKeptAsRead",
                      catalog("T0", {product("Odd Slug", {}, "\t", "")}), products({"a"}), "T1",
                      catalog("T1", {product("a"), product("Odd Slug", {}, "\t", "")})},
            MergeCase{"StoredSlugThatNeedsEscapingIsKept",
                      catalog("T0", {product("a\"b"), product("a")}), products({"a"}), "T1",
                      catalog("T1", {product("a"), product("a\"b")})}),
        ::testing::Values(Form::Compact, Form::Indented)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Form::Compact ? "_Compact" : "_Indented");
    });

TEST(SaveProducts, TwentyOneProductsFailBeforeAnythingIsRead) {
    TempDir dir;
    const std::string before = "not even JSON";
    write_text(dir / "saved.json", before);
    // The checks would drop the slug "BAD", leaving nothing to save, but the error must still
    // come: the limit counts what is offered, not what is retained. A save that went on to use the
    // file would put it aside as damaged, which the directory listing would show.
    std::vector<Product> offered(21, product("BAD"));
    EXPECT_EQ(save_products(dir.path(), offered, "T"),
              std::unexpected<std::string>("too many products"));
    EXPECT_EQ(read_text(dir / "saved.json"), before);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"saved.json"});
}

TEST(SaveProducts, TwentyProductsAccepted) {
    TempDir dir;
    ASSERT_TRUE(save_products(dir.path(), numbered(20, "p"), "T"));
    EXPECT_EQ(read_saved(dir.path()).items.size(), 20u);
}

struct RewriteCase {
    const char* name;
    std::string file;
    std::string written;
};

class RewriteTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteTest, RewritesEvenWhenNothingIsRetained) {
    TempDir dir;
    // An empty string stands for no file at all, not for a file of zero bytes; the latter counts
    // as damaged and is covered by the Empty case further down.
    if (!GetParam().file.empty()) write_text(dir / "saved.json", GetParam().file);
    // The one offered product is dropped, so nothing is merged, yet the save must still bring the
    // file into compact form. A missing price becomes null on the way, and a stored time stamp
    // stays.
    ASSERT_TRUE(save_products(dir.path(), products({"Dropped"}), "T"));
    EXPECT_EQ(read_text(dir / "saved.json"), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RewriteTest,
    ::testing::Values(
        RewriteCase{"MissingBecomesEmptyCatalog", "", R"({"at":"","items":[]})"},
        RewriteCase{"UnusableBecomesEmptyCatalog", "{\"at\":", R"({"at":"","items":[]})"},
        RewriteCase{"WhitespaceRemoved", "{ \"at\" : \"A\" , \"items\" : [ ] }\n",
                    R"({"at":"A","items":[]})"},
        RewriteCase{
            "UnlistedMembersDropped",
            R"({"x":1,"at":"A","items":[{"slug":"s","name":"n","category":"c","extra":{},"variants":[{"sku":"k","name":"","stock":"","more":[]}]}]})",
            R"({"at":"A","items":[{"slug":"s","name":"n","category":"c","variants":[{"sku":"k","name":"","base_price_cents":null,"stock":""}]}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveProducts, FailedWriteNamesTheErrorAndLeavesTheCatalog) {
    TempDir dir;
    ASSERT_TRUE(save_products(dir.path(), products({"a"}), "T0"));
    const auto before = read_text(dir / "saved.json");
    Status result;
    {
        FileSizeLimit full_disk(8); // the new content cannot be written
        result = save_products(dir.path(), products({"b"}), "T1");
    }
    ASSERT_FALSE(result);
    // EFBIG is the error that a write past the file size limit gives; the message must carry the
    // system's text for it as well as the file name.
    EXPECT_NE(result.error().find(std::strerror(EFBIG)), std::string::npos) << result.error();
    EXPECT_NE(result.error().find("saved.json"), std::string::npos) << result.error();
    EXPECT_EQ(read_text(dir / "saved.json"), before);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"saved.json"});
}

TEST(SaveProducts, MissingDataDirectoryFailsWithTheSystemsText) {
    TempDir dir;
    const Status result = save_products(dir / "removed", products({"a"}), "T");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(std::strerror(ENOENT)), std::string::npos) << result.error();
}

TEST(SaveProducts, FailedRenameNamesTheErrorAndLeavesNoTemporaryFile) {
    TempDir dir;
    // A file cannot be renamed onto a directory, so the new content can be written and the last
    // step fails. The entry inside also keeps the directory from being removed as an empty one.
    std::filesystem::create_directories(dir / "saved.json" / "occupied");
    const Status result = save_products(dir.path(), products({"a"}), "T");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("rename"), std::string::npos) << result.error();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "saved.json" / "occupied"));
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"saved.json"});

    // Once the way is clear, the next save goes through.
    std::filesystem::remove_all(dir / "saved.json");
    ASSERT_TRUE(save_products(dir.path(), products({"b"}), "T2"));
    EXPECT_EQ(read_saved(dir.path()), catalog("T2", products({"b"})));
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"saved.json"});
}

// A catalog of 300 products in the program's own form, spoilt in one place: the file holds no
// catalog, so it reads as the empty one; the next save keeps it as saved.json.damaged, byte for
// byte and private, and saved.json holds what that save offered.
struct DamageCase {
    const char* name;
    std::string (*spoil)(std::string text);
};

std::string full_catalog_text() {
    return saved_json(catalog("T0", numbered(300, "stored-")));
}

class DamagedCatalogTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedCatalogTest, IsKeptAsideBeforeTheNextSaveReplacesIt) {
    TempDir dir;
    const std::string damaged = GetParam().spoil(full_catalog_text());
    write_text(dir / "saved.json", damaged);
    // Opens the file to everyone first, so that finding owner read and write alone on the kept
    // copy proves the permissions were set anew and not carried over.
    std::filesystem::permissions(dir / "saved.json", std::filesystem::perms::all);
    write_text(dir / "saved.json.damaged", "an older damaged copy");
    EXPECT_EQ(read_saved(dir.path()), Saved{});

    ASSERT_TRUE(save_products(dir.path(), products({"new"}), "T1"));
    EXPECT_EQ(read_saved(dir.path()), catalog("T1", products({"new"})));
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two texts
    // that can each exceed SAVED_FILE_LIMIT bytes.
    EXPECT_TRUE(read_text(dir / "saved.json.damaged") == damaged) << "the damaged file is kept";
    EXPECT_EQ(std::filesystem::status(dir / "saved.json.damaged").permissions() &
                  std::filesystem::perms::mask,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"saved.json", "saved.json.damaged"}));
}

std::string replaced(std::string text, std::string_view what, std::string_view with) {
    const auto at = text.find(what);
    // If the text is not there, this records the failure and the replace then throws
    // std::out_of_range, because npos lies beyond the end, so a case cannot go on with unspoilt
    // text. When it is there, the first match alone is changed.
    EXPECT_NE(at, std::string::npos) << what;
    return text.replace(at, what.size(), with);
}

// The size case adds as many spaces as the limit allows bytes: the JSON stays valid, so the size
// alone makes the file unusable. Empty shows that a zero-byte file is kept aside too, unlike a
// missing one, which leaves nothing to keep.
INSTANTIATE_TEST_SUITE_P(
    Spoilt, DamagedCatalogTest,
    ::testing::Values(
        DamageCase{"OneBadUtf8Byte",
                   [](std::string t) {
                       // The literal is split after \xff because hex digits that follow would be
                       // read as part of the escape. The bad byte takes the place of the 1 in
                       // stored-150.
                       return replaced(t, "stored-150",
                                       "stored-\xff"
                                       "50");
                   }},
        DamageCase{"APriceWithAFraction",
                   [](std::string t) {
                       return replaced(t, "\"base_price_cents\":100", "\"base_price_cents\":1.5");
                   }},
        DamageCase{"VariantsNull",
                   [](std::string t) {
                       // The old array becomes the value of an unlisted member x, so the text
                       // remains valid JSON and the type of variants is what is wrong.
                       return replaced(t, "\"variants\":[", "\"variants\":null,\"x\":[");
                   }},
        DamageCase{"CutOff", [](std::string t) { return t.substr(0, t.size() / 2); }},
        DamageCase{"Empty", [](std::string) { return std::string(); }},
        DamageCase{"LargerThanAnyCatalog",
                   [](std::string t) { return t + std::string(SAVED_FILE_LIMIT, ' '); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveProducts, AUsableCatalogIsNotKeptAside) {
    TempDir dir;
    // Valid but not compact, and that must not be mistaken for damage. The count stays 300 because
    // the new product pushes out the oldest.
    write_text(dir / "saved.json", "\n  " + full_catalog_text() + "\n");
    ASSERT_TRUE(save_products(dir.path(), products({"new"}), "T1"));
    EXPECT_EQ(read_saved(dir.path()).items.size(), 300u);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"saved.json"});
}

// The size limit leaves room for every catalog the program can write: 300 products of 60
// variants with every text at its limit in four-byte characters and the widest prices.
TEST(SaveProducts, TheLargestCatalogIsReadBack) {
    const std::string emoji = "\xF0\x9F\x94\x8B";
    auto text = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += emoji;
        return s;
    };
    std::vector<Variant> variants;
    for (int i = 0; i < 61; ++i)
        variants.push_back(variant(std::string(64, 'K'), 100'000'000, text(161), text(41)));
    std::vector<Product> offered;
    for (int i = 0; i < 300; ++i) {
        std::string slug = std::to_string(i) + std::string(120, 'x');
        slug.resize(120);
        offered.push_back(product(slug, variants, text(201), text(121)));
    }
    // Calls retain_offered directly, because save_products takes at most 20 products at a time.
    // The time stamp is not clipped on this path: its 41 characters are one more than a save would
    // keep, so the text is slightly larger than one that a save could write.
    Saved largest{.at = text(41), .items = retain_offered(offered)};
    ASSERT_EQ(largest.items.size(), 300u);
    ASSERT_EQ(largest.items[0].variants.size(), 60u);
    const std::string written = saved_json(largest);
    EXPECT_LE(written.size(), SAVED_FILE_LIMIT);
    TempDir dir;
    write_text(dir / "saved.json", written);
    EXPECT_EQ(read_saved(dir.path()).items.size(), 300u);

    // The largest offer into it, 10 products stored already and 10 new: a save that scans the
    // stored list in parts and checks the offer beside it writes what one pass would.
    std::vector<Product> offer;
    for (int i = 0; i < 20; ++i) {
        // The first ten come from places 3, 32 and so on to 264 of the stored list, so the
        // products to remove are spread over its parts. The other ten reuse the content of
        // products 10 to 19 under new slugs, so those stored products are not displaced.
        Product p = offered[static_cast<std::size_t>(i < 10 ? i * 29 + 3 : i)];
        if (i >= 10) p.slug = "new-" + std::to_string(i);
        p.name = "saved again " + std::to_string(i) + " \"\\\t" + text(150);
        offer.push_back(std::move(p));
    }
    Saved expected{.at = "2027", .items = retain_offered(offer)};
    // Repeats the merge in the plainest way, as a check on the quicker one: 20 offered products,
    // then the 290 stored ones whose slugs were not offered, which makes 310. The cut to 300 drops
    // the ten oldest, 290 to 299.
    for (const Product& stored : largest.items)
        if (std::ranges::none_of(offer, [&](const Product& p) { return p.slug == stored.slug; }))
            expected.items.push_back(stored);
    expected.items.resize(300);
    ASSERT_TRUE(save_products(dir.path(), offer, "2027"));
    EXPECT_EQ(read_text(dir / "saved.json"), saved_json(expected));
}

} // namespace
} // namespace velmora
