/*
 * Checks how a list of offered products is filtered and trimmed before it is retained. Each case
 * passes a list to retain_offered and compares the returned list with the expected one. Bad slugs,
 * SKUs and prices cause removal, while overlong texts are shortened and their product stays. The
 * helpers build long inputs whose expected results are simply shorter calls of the same helper.
 */
#include "storage/offered.h"

#include "storage_support.h"

namespace velmora {
namespace {

using support::product;
using support::variant;

// Yields V0, V1 and so on up to count - 1. A shorter list is therefore a prefix of a longer one,
// which lets numbered_variants(60) stand for the first 60 of 70 in order.
std::vector<Variant> numbered_variants(int count) {
    std::vector<Variant> variants;
    for (int i = 0; i < count; ++i)
        variants.push_back(variant("V" + std::to_string(i)));
    return variants;
}

// Counts pieces, not bytes, so a multi-byte character can be repeated a known number of times. 130
// times U+00E9 is 260 bytes in UTF-8 and must be cut to 120 characters, 240 bytes. A limit counted
// in bytes would fail that case, as it would the one that cuts 170 four-byte characters to 160.
std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct RetainCase {
    const char* name;
    std::vector<Product> offered;
    // Empty when the sole product offered has to go.
    std::vector<Product> expected;
};

class RetainOfferedTest : public ::testing::TestWithParam<RetainCase> {};

// Compares whole lists, so a changed order or an extra product fails as surely as a wrong text.
TEST_P(RetainOfferedTest, KeepsCheckedProductsWithClippedTexts) {
    EXPECT_EQ(retain_offered(GetParam().offered), GetParam().expected);
}

// Limits are tested in pairs on both sides: slug length 120 and 121, SKU length 64 and 65, price
// 100000000 and 100000001. Slug cases rely on the builder's default variant SKU-1, so the slug
// alone decides them. A bad variant is removed by itself as long as another remains, as with "A B"
// next to "ok"; a product left with no variants goes too. A price of 0 and an absent price are
// both valid and stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Products, RetainOfferedTest,
    ::testing::Values(
        RetainCase{"ValidProductKept", {product("usb-c-2")}, {product("usb-c-2")}},
        RetainCase{
            "Slug120Kept", {product(std::string(120, 'a'))}, {product(std::string(120, 'a'))}},
        RetainCase{"Slug121Dropped", {product(std::string(121, 'a'))}, {}},
        RetainCase{"EmptySlugDropped", {product("")}, {}},
        RetainCase{"UpperCaseSlugDropped", {product("Usb")}, {}},
        RetainCase{"UnderscoreSlugDropped", {product("usb_c")}, {}},
        RetainCase{"SlashSlugDropped", {product("usb/c")}, {}},
        RetainCase{"NonAsciiSlugDropped", {product("caf\u00E9")}, {}},
        RetainCase{"Sku64Kept",
                   {product("p", {variant(std::string(64, 'Z'))})},
                   {product("p", {variant(std::string(64, 'Z'))})}},
        RetainCase{
            "Sku65DroppedWithItsProduct", {product("p", {variant(std::string(65, 'Z'))})}, {}},
        RetainCase{"MixedSkuKept",
                   {product("p", {variant("aB3.x_y-Z")})},
                   {product("p", {variant("aB3.x_y-Z")})}},
        RetainCase{"SkuWithSpaceDropped",
                   {product("p", {variant("A B"), variant("ok")})},
                   {product("p", {variant("ok")})}},
        RetainCase{"EmptySkuDropped",
                   {product("p", {variant(""), variant("ok")})},
                   {product("p", {variant("ok")})}},
        RetainCase{"HighestPriceKept",
                   {product("p", {variant("S", 100000000)})},
                   {product("p", {variant("S", 100000000)})}},
        RetainCase{
            "ZeroPriceKept", {product("p", {variant("S", 0)})}, {product("p", {variant("S", 0)})}},
        RetainCase{"PriceAboveLimitDropped",
                   {product("p", {variant("S", 100000001), variant("T")})},
                   {product("p", {variant("T")})}},
        RetainCase{"NegativePriceDropped",
                   {product("p", {variant("S", -1), variant("T")})},
                   {product("p", {variant("T")})}},
        RetainCase{"PriceOnRequestKept",
                   {product("p", {variant("S", std::nullopt)})},
                   {product("p", {variant("S", std::nullopt)})}},
        RetainCase{"NoVariantsDropped", {product("p", {})}, {}},
        RetainCase{"First60Of70VariantsInOrder",
                   {product("p", numbered_variants(70))},
                   {product("p", numbered_variants(60))}},
        RetainCase{"InvalidVariantsDoNotUseTheSixtySlots",
                   {product("p",
                            [] {
                                // With the bad one this makes 62 variants, of which V0 to V59 must
                                // remain. If the bad one took up a slot, the result would end at
                                // V58.
                                auto v = numbered_variants(61);
                                // It has to go in front: placed after the first 60 valid ones, it
                                // would not show whether rejected variants count towards the
                                // limit.
                                v.insert(v.begin(), variant("bad sku"));
                                return v;
                            }())},
                   {product("p", numbered_variants(60))}},
        RetainCase{"ProductNameClippedTo200",
                   {product("p", {variant("S")}, std::string(250, 'n'))},
                   {product("p", {variant("S")}, std::string(200, 'n'))}},
        RetainCase{"CategoryClippedTo120",
                   {product("p", {variant("S")}, "N", repeated("\u00E9", 130))},
                   {product("p", {variant("S")}, "N", repeated("\u00E9", 120))}},
        RetainCase{"VariantNameTabRemoved",
                   {product("p", {variant("S", 1, "A\tB")})},
                   {product("p", {variant("S", 1, "AB")})}},
        RetainCase{"VariantNameClippedTo160",
                   {product("p", {variant("S", 1, repeated("\U0001F50B", 170))})},
                   {product("p", {variant("S", 1, repeated("\U0001F50B", 160))})}},
        RetainCase{"StockClippedTo40",
                   {product("p", {variant("S", 1, "", std::string(45, 's') + "\n")})},
                   {product("p", {variant("S", 1, "", std::string(40, 's'))})}},
        RetainCase{"SameSlugTwiceBothKeptInOrder",
                   {product("p", {variant("A")}), product("q"), product("p", {variant("B")})},
                   {product("p", {variant("A")}), product("q"), product("p", {variant("B")})}},
        RetainCase{"OrderKeptAroundDropped",
                   {product("a"), product("B"), product("c")},
                   {product("a"), product("c")}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
