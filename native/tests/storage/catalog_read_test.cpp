/*
 * Tests how saved.json is turned into a catalog, and which texts count as the compact form that
 * saved_json writes. The read cases build a file from the text pieces below and compare read_saved
 * and read_saved_json with one expected value, the empty catalog standing for each rejected file.
 * The scan cases skip the disk and hand text straight to scan_compact, which refuses valid JSON in
 * another layout as well as broken JSON. The last group builds one catalog of megabytes, shares it
 * through static members and puts faults into copies of its text.
 */
#include "storage/catalog.h"

#include "storage/catalog_format.h"
#include "storage_support.h"

namespace velmora {
namespace {

using support::TempDir;
using support::write_text;

// One product written by hand, in the compact form, so that each case can change one piece.
const std::string slug_member = R"("slug":"usb-c")";
const std::string name_member = R"("name":"Cable")";
const std::string category_member = R"("category":"Cables")";
const std::string variant_text =
    R"({"sku":"U-1","name":"1 m","base_price_cents":250,"stock":"In stock"})";

// Joins the members in the order slug, name, category, variants, which the compact scanner insists
// on; the Written scan case depends on it. The argument goes between the brackets unchanged, so
// product_text("") yields an empty variants array and a case can pass a broken variant.
std::string product_text(const std::string& variants = variant_text) {
    return "{" + slug_member + "," + name_member + "," + category_member + R"(,"variants":[)" +
           variants + "]}";
}

// Pastes the items unchanged, without adding commas. That lets a case pass product_text() + ",[]"
// for a second item of the wrong type, or a trailing comma for the scanner to refuse.
std::string catalog_text(const std::string& items) {
    return R"({"at":"2026-01-02T03:04:05Z","items":[)" + items + "]}";
}

// The price is the one part the cases vary: 250 by default, INT64_MIN for the lowest stored value,
// and nullopt both for a price of null and for a variant without the member.
Saved expected_catalog(std::optional<std::int64_t> cents = 250) {
    return {.at = "2026-01-02T03:04:05Z",
            .items = {{.slug = "usb-c",
                       .name = "Cable",
                       .category = "Cables",
                       .variants = {{"U-1", "1 m", cents, "In stock"}}}}};
}

struct ReadCase {
    const char* name;
    std::string file;
    std::optional<Saved> expected; // nullopt: reads as the empty catalog
};

class ReadSavedTest : public ::testing::TestWithParam<ReadCase> {};

// Asks for the same catalog in two ways. read_saved must give the value, and read_saved_json must
// give the text that saved_json writes for it, so an indented or reordered file comes back in the
// compact form, not as it stands on disk.
TEST_P(ReadSavedTest, ReadsOnlyAValidCatalog) {
    TempDir dir;
    write_text(dir / "saved.json", GetParam().file);
    const Saved expected = GetParam().expected.value_or(Saved{});
    EXPECT_EQ(read_saved(dir.path()), expected);
    EXPECT_EQ(read_saved_json(dir.path()), saved_json(expected));
}

// Member order, white space and escapes may vary, but listed members must occur once with the
// right type, the price alone being optional. A price must be written as an integer: 2.0 and 2e2
// are refused although their values are whole. The range is that of a signed 64-bit number, so
// -9223372036854775808 is read and one less is refused. Unlisted members are skipped but still
// have to be valid JSON and UTF-8. The Truncated text ends after 60 bytes, just behind the member
// name "name".
INSTANTIATE_TEST_SUITE_P(
    Files, ReadSavedTest,
    ::testing::Values(
        ReadCase{"Compact", catalog_text(product_text()), expected_catalog()},
        ReadCase{"Indented",
                 "{\n  \"at\" : \"2026-01-02T03:04:05Z\",\n  \"items\" : [\n " + product_text() +
                     "\n ]\n}\n",
                 expected_catalog()},
        ReadCase{"TrailingWhitespace", catalog_text(product_text()) + " \r\n\t",
                 expected_catalog()},
        ReadCase{
            "MembersInAnyOrder",
            R"({"items":[{"variants":[{"stock":"In stock","base_price_cents":250,"name":"1 m","sku":"U-1"}],)" +
                category_member + "," + name_member + "," + slug_member +
                R"(}],"at":"2026-01-02T03:04:05Z"})",
            expected_catalog()},
        ReadCase{
            "UnlistedMembersIgnored",
            R"({"v":2,"at":"2026-01-02T03:04:05Z","items":[{"x":[{"y":null}],)" + slug_member +
                "," + name_member + "," + category_member +
                R"(,"variants":[{"sku":"U-1","extra":true,"name":"1 m","base_price_cents":250,"stock":"In stock"}]}],"v":3})",
            expected_catalog()},
        ReadCase{
            "EscapesDecoded",
            R"({"at":"2026-01-02T03:04:05\u005a","items":[{"slug":"usb-\u0063","name":"Cable","category":"Cables","variants":[)" +
                variant_text + "]}]}",
            expected_catalog()},
        ReadCase{"PriceAbsentReadsAsNull",
                 catalog_text(product_text(R"({"sku":"U-1","name":"1 m","stock":"In stock"})")),
                 expected_catalog(std::nullopt)},
        ReadCase{"PriceNull",
                 catalog_text(product_text(
                     R"({"sku":"U-1","name":"1 m","base_price_cents":null,"stock":"In stock"})")),
                 expected_catalog(std::nullopt)},
        ReadCase{
            "StoredPriceNotCheckedAgain",
            catalog_text(product_text(
                R"({"sku":"U-1","name":"1 m","base_price_cents":-9223372036854775808,"stock":"In stock"})")),
            expected_catalog(INT64_MIN)},
        ReadCase{
            "StoredProductNotCheckedAgain",
            R"({"at":"","items":[{"slug":"Not A Slug","name":"\tTab","category":"","variants":[]}]})",
            Saved{.at = "",
                  .items =
                      {{.slug = "Not A Slug", .name = "\tTab", .category = "", .variants = {}}}}},
        ReadCase{"EmptyCatalog", R"({"at":"","items":[]})", Saved{}},
        ReadCase{"Empty", "", std::nullopt},
        ReadCase{"TextAfterTheObject", catalog_text(product_text()) + "x", std::nullopt},
        ReadCase{"SecondObject", catalog_text(product_text()) + "{}", std::nullopt},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF" + catalog_text(product_text()), std::nullopt},
        ReadCase{"Truncated", catalog_text(product_text()).substr(0, 60), std::nullopt},
        ReadCase{"RootArray", "[" + catalog_text(product_text()) + "]", std::nullopt},
        ReadCase{"AtTwice", R"({"at":"","at":"","items":[]})", std::nullopt},
        ReadCase{"ItemsTwice", R"({"at":"","items":[],"items":[]})", std::nullopt},
        ReadCase{"SlugTwice",
                 catalog_text("{" + slug_member + "," + slug_member + "," + name_member + "," +
                              category_member + R"(,"variants":[]})"),
                 std::nullopt},
        ReadCase{"StockTwice",
                 catalog_text(product_text(
                     R"({"sku":"U-1","name":"","base_price_cents":1,"stock":"","stock":""})")),
                 std::nullopt},
        ReadCase{"AtMissing", R"({"items":[]})", std::nullopt},
        ReadCase{"ItemsMissing", R"({"at":""})", std::nullopt},
        ReadCase{"CategoryMissing",
                 catalog_text("{" + slug_member + "," + name_member + R"(,"variants":[]})"),
                 std::nullopt},
        ReadCase{"VariantNameMissing",
                 catalog_text(product_text(R"({"sku":"U-1","base_price_cents":1,"stock":""})")),
                 std::nullopt},
        ReadCase{"AtNotAString", R"({"at":null,"items":[]})", std::nullopt},
        ReadCase{"ItemsNotAnArray", R"({"at":"","items":{}})", std::nullopt},
        ReadCase{"ItemNotAnObject", catalog_text(product_text() + ",[]"), std::nullopt},
        ReadCase{
            "SkuNumber",
            catalog_text(product_text(R"({"sku":1,"name":"","base_price_cents":1,"stock":""})")),
            std::nullopt},
        ReadCase{"PriceWithFraction",
                 catalog_text(
                     product_text(R"({"sku":"U","name":"","base_price_cents":2.5,"stock":""})")),
                 std::nullopt},
        ReadCase{"PriceWholeButWithFraction",
                 catalog_text(
                     product_text(R"({"sku":"U","name":"","base_price_cents":2.0,"stock":""})")),
                 std::nullopt},
        ReadCase{"PriceWithExponent",
                 catalog_text(
                     product_text(R"({"sku":"U","name":"","base_price_cents":2e2,"stock":""})")),
                 std::nullopt},
        ReadCase{"PriceAboveSigned64Bits",
                 catalog_text(product_text(
                     R"({"sku":"U","name":"","base_price_cents":9223372036854775808,"stock":""})")),
                 std::nullopt},
        ReadCase{
            "PriceBelowSigned64Bits",
            catalog_text(product_text(
                R"({"sku":"U","name":"","base_price_cents":-9223372036854775809,"stock":""})")),
            std::nullopt},
        ReadCase{"PriceAsString",
                 catalog_text(
                     product_text(R"({"sku":"U","name":"","base_price_cents":"2","stock":""})")),
                 std::nullopt},
        ReadCase{"InvalidUtf8InName",
                 catalog_text("{" + slug_member +
                              R"(,"name":"Cab)"
                              "\xC3("
                              R"(",)" +
                              category_member + R"(,"variants":[]})"),
                 std::nullopt},
        ReadCase{"InvalidUtf8InUnlistedMember",
                 R"({"at":"","items":[],"x":")"
                 "\xFF"
                 R"("})",
                 std::nullopt},
        ReadCase{"InvalidJsonInUnlistedMember", R"({"at":"","items":[],"x":[1,]})", std::nullopt},
        ReadCase{"RawControlCharacterInString", "{\"at\":\"a\tb\",\"items\":[]}", std::nullopt},
        ReadCase{"BadEscape", R"({"at":"\q","items":[]})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadSaved, MissingFileIsTheEmptyCatalog) {
    TempDir dir;
    EXPECT_EQ(read_saved(dir.path()), Saved{});
    EXPECT_EQ(read_saved_json(dir.path()), R"({"at":"","items":[]})");
}

TEST(ReadSaved, DirectoryInPlaceOfFileIsTheEmptyCatalog) {
    TempDir dir;
    std::filesystem::create_directory(dir / "saved.json");
    EXPECT_EQ(read_saved(dir.path()), Saved{});
    EXPECT_EQ(read_saved_json(dir.path()), R"({"at":"","items":[]})");
}

// The compact form is fixed: member order, no white space, price always written, escapes.
TEST(SavedJson, WritesTheCompactForm) {
    const Saved saved{
        .at = "T",
        .items = {{.slug = "a",
                   .name = "\u00C9cran \"6\" \\ /",
                   .category = "c\n",
                   .variants = {{"S.1", "", std::nullopt, ""}, {"S_2", "v", -7, "\x01"}}}}};
    EXPECT_EQ(saved_json(saved),
              "{\"at\":\"T\",\"items\":[{\"slug\":\"a\",\"name\":\"\u00C9cran \\\"6\\\" \\\\ /\","
              "\"category\":\"c\\n\",\"variants\":[{\"sku\":\"S.1\",\"name\":\"\",\"base_price_"
              "cents\":null,"
              "\"stock\":\"\"},{\"sku\":\"S_2\",\"name\":\"v\",\"base_price_cents\":-7,\"stock\":"
              "\"\\u0001\"}]}]}");
}

// What the compact scanner accepts is exactly what the writer produces: a text one byte away
// from the writer's form goes the slow way and still reads as the same catalog when valid.
// 40 texts in which `piece` stands at each offset from 0 to 39 in turn, joined with "|": the
// piece then meets every position of a sixteen-byte block.
std::string long_text(const std::string& fault, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::string(static_cast<std::size_t>(i), 'a') + fault + "|";
    return out;
}

std::string at_json(const std::string& at) {
    return R"({"at":")" + at + R"(","items":[]})";
}

struct ScanCase {
    const char* name;
    std::string text;
    bool compact;
};

class ScanCompactTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanCompactTest, AcceptsOnlyTheWritersForm) {
    EXPECT_EQ(scan_compact(GetParam().text).has_value(), GetParam().compact);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScanCompactTest,
    ::testing::Values(
        ScanCase{"Written", catalog_text(product_text()), true},
        ScanCase{"EmptyCatalog", R"({"at":"","items":[]})", true},
        ScanCase{"EmptyVariants", catalog_text(product_text("")), true},
        ScanCase{"WrittenEscapes", R"({"at":"\"\\\b\f\n\r\t\u0001\u001f","items":[]})", true},
        ScanCase{
            "NegativePrice",
            catalog_text(product_text(R"({"sku":"U","name":"","base_price_cents":-5,"stock":""})")),
            true},
        ScanCase{"TrailingNewline", catalog_text(product_text()) + "\n", false},
        ScanCase{"SpaceAfterColon", R"({"at": "","items":[]})", false},
        ScanCase{"OtherOrder", R"({"items":[],"at":""})", false},
        ScanCase{"UnlistedMember", R"({"at":"","items":[],"x":1})", false},
        ScanCase{"PriceAbsent", catalog_text(product_text(R"({"sku":"U","name":"","stock":""})")),
                 false},
        ScanCase{"EscapedSolidus", R"({"at":"\/","items":[]})", false},
        ScanCase{"EscapedLetter", R"({"at":"\u0041","items":[]})", false},
        ScanCase{"UpperCaseHexEscape", R"({"at":"\u001F","items":[]})", false},
        ScanCase{"LongFormOfShortEscape", R"({"at":"\u000a","items":[]})", false},
        ScanCase{
            "MinusZero",
            catalog_text(product_text(R"({"sku":"U","name":"","base_price_cents":-0,"stock":""})")),
            false},
        ScanCase{
            "LeadingZero",
            catalog_text(product_text(R"({"sku":"U","name":"","base_price_cents":01,"stock":""})")),
            false},
        ScanCase{"PriceWithFraction",
                 catalog_text(
                     product_text(R"({"sku":"U","name":"","base_price_cents":1.5,"stock":""})")),
                 false},
        ScanCase{"PriceBeyondSigned64Bits",
                 catalog_text(product_text(
                     R"({"sku":"U","name":"","base_price_cents":9223372036854775808,"stock":""})")),
                 false},
        ScanCase{"RawTab", "{\"at\":\"\t\",\"items\":[]}", false},
        ScanCase{"InvalidUtf8", "{\"at\":\"\xC3\",\"items\":[]}", false},
        ScanCase{"UnterminatedString", R"({"at":")", false},
        ScanCase{"TrailingComma", catalog_text(product_text() + ","), false},
        ScanCase{"MissingClosingBrace", R"({"at":"","items":[])", false},
        // Strings long enough to be taken sixteen bytes at a time, a fault at every offset.
        ScanCase{"EscapesAcrossBlocks", at_json(long_text(R"(\u001f)", 40)), true},
        ScanCase{"QuoteEscapesAcrossBlocks", at_json(long_text(R"(\")", 40)), true},
        ScanCase{"UnterminatedLongString", R"({"at":")" + std::string(40, 'a'), false}),
    [](const auto& info) { return std::string(info.param.name); });

// One fault in a long string, at every offset of a block, is found wherever it stands.
TEST(ScanCompact, FindsAFaultAtAnyOffsetOfALongString) {
    const std::vector<std::string> faults{"\t",        std::string(1, '\0'), R"(\x)",
                                          R"(\u001F)", R"(\u0041)",          "\\ "};
    for (const std::string& fault : faults) {
        for (std::size_t offset = 0; offset < 40; ++offset) {
            // The filler after the fault shrinks as the run before it grows, so the letters stay
            // at 40 in total and the fault alone moves: offset 37 leaves three letters behind it.
            const std::string at = std::string(offset, 'a') + fault + std::string(40 - offset, 'b');
            EXPECT_FALSE(scan_compact(at_json(at)))
                << "fault " << ::testing::PrintToString(fault) << " at " << offset;
            // The same place with a valid escape must pass; without this, a scanner that refused
            // every long string would satisfy the check above.
            EXPECT_TRUE(scan_compact(
                at_json(std::string(offset, 'a') + R"(\t)" + std::string(40 - offset, 'b'))))
                << "the same string with a valid escape at " << offset;
        }
    }
}

// A catalog of some megabytes, as the largest that is saved: its list of products is scanned in
// parts, which together must say what one pass over it says.
class LargeCatalogTest : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite, so the tests share one
    // catalog and one text. They must not change either; the fault tests edit a copy.
    static void SetUpTestSuite() {
        for (int id = 0; id < 300; ++id) {
            Product p = support::product("product-" + std::to_string(id), {},
                                         "Display \"" + std::to_string(id) + "\" \u00E9\u20AC",
                                         "Screens \\ \U0001F50B");
            // Every fifth variant, from 0 on, has the price -1 and the others v * 100, up to 5900
            // for the last, so the numbers differ in sign and length. The names and stock texts
            // mix escapes with characters of two and three bytes, which a cut between parts may
            // not disturb.
            for (int v = 0; v < 60; ++v)
                p.variants.push_back(support::variant(
                    "SKU-" + std::to_string(id) + "." + std::to_string(v), v % 5 ? v * 100 : -1,
                    std::string(60, 'n') + "\"\\\u00E9", "In stock \u20AC"));
            saved.items.push_back(std::move(p));
        }
        text = saved_json(saved);
    }

    // Where product `index` starts; the comma before it is the byte before.
    static std::size_t start_of(std::size_t index) {
        // The closing quote ends the number, so that index 1 matches product-1 and not product-10.
        // The match begins at the opening brace of the product, since slug is its first member.
        return text.find(R"({"slug":"product-)" + std::to_string(index) + '"');
    }

    static Saved saved;
    static std::string text;
};

Saved LargeCatalogTest::saved;
std::string LargeCatalogTest::text;

TEST_F(LargeCatalogTest, IsScannedWhole) {
    // Guards the purpose of the suite: with a much smaller text the scanner might not split the
    // list, and the tests could pass without touching that path.
    ASSERT_GT(text.size(), 2'000'000u);
    const auto scanned = scan_compact(text);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->at_json, R"("")");
    ASSERT_EQ(scanned->items.size(), saved.items.size());
    // Comparing by index checks order as well as content, so a product lost, doubled or swapped
    // where two parts meet shows up. json must equal the product's own written text, with no comma
    // or bracket of the list attached.
    for (std::size_t i = 0; i < saved.items.size(); ++i) {
        EXPECT_EQ(scanned->items[i].slug, saved.items[i].slug) << i;
        EXPECT_EQ(scanned->items[i].json, product_json(saved.items[i])) << i;
    }
}

// A fault between two products, for every pair, and one inside a product, in many of them, is
// found wherever the parts are cut.
TEST_F(LargeCatalogTest, FindsAFaultInAnyPart) {
    // Starts at 1 because the byte before product 0 is the opening bracket of the list, not a
    // comma.
    for (std::size_t i = 1; i < saved.items.size(); ++i) {
        const std::size_t start = start_of(i);
        ASSERT_EQ(text[start - 1], ',');
        // In place of the single comma these give two objects with nothing between them, an empty
        // item, a space that the compact form does not allow, and an array closed and reopened.
        for (const char* between : {"", ",,", ", ", "]["}) {
            std::string faulty = text;
            faulty.replace(start - 1, 1, between);
            EXPECT_FALSE(scan_compact(faulty)) << "before product " << i << ": " << between;
        }
    }
    for (std::size_t i = 0; i < saved.items.size(); i += 7) {
        // The search starts at the product, so it finds the run of 60 letters in the name of its
        // variant 0; the fault replaces the first letter of that run.
        const std::size_t name = text.find(std::string(60, 'n'), start_of(i));
        // A raw control character, a byte that is not UTF-8, an unknown escape, and a quote that
        // ends the string at its very start.
        for (const char* fault : {"\t", "\xFF", "\\x", "\""}) {
            std::string faulty = text;
            faulty.replace(name, 1, fault);
            EXPECT_FALSE(scan_compact(faulty)) << "in product " << i << ": " << fault;
        }
    }
    std::string unclosed = text;
    // The text ends in ]}, so the byte at size() - 2 is the bracket that closes the list; without
    // it the list runs into the closing brace of the catalog.
    unclosed.erase(unclosed.size() - 2, 1);
    EXPECT_FALSE(scan_compact(unclosed));
}

} // namespace
} // namespace velmora
