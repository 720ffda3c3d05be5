/*
 * Checks the conversion of a parsed JSON element into a Product, including the exact error text
 * for a wrong member. Each case is parsed with simdjson first, and the element is then handed to
 * product_from_json, which answers with a product or with a path and a reason such as
 * "variants[1].sku: missing". The last test shows that the conversion looks at structure and types
 * and leaves the values themselves unjudged.
 */
#include "storage/catalog.h"

#include "storage_support.h"

namespace velmora {
namespace {

struct ConversionCase {
    const char* name;
    std::string json;
    std::string error; // empty: converts
};

class ProductFromJsonTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ProductFromJsonTest, NamesTheMemberThatIsWrong) {
    // The element refers to memory owned by the parser, so the parser must stay alive, and must
    // not parse again, until the conversion is done.
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    // All inputs are well-formed JSON. Stopping here on a parse error keeps a typing mistake in a
    // case from passing as a conversion error.
    ASSERT_EQ(parser.parse(GetParam().json).get(element), simdjson::SUCCESS) << GetParam().json;
    const Result<Product> product = product_from_json(element);
    // The message after EXPECT_TRUE is evaluated only on failure, so error() is not called on a
    // result that holds a product.
    if (GetParam().error.empty())
        EXPECT_TRUE(product.has_value()) << product.error();
    else
        EXPECT_EQ(support::error_of(product), GetParam().error);
}

// Serves as a valid first element, so that the wrong one after it has index 1 and the error must
// say variants[1]. An index stuck at 0 would be noticed.
const std::string variant_ok = R"({"sku":"S1","name":"","base_price_cents":5,"stock":""})";

// Pastes its argument between the array brackets unchanged, so the caller supplies the commas:
// variant_ok + ",3" becomes an array of an object and a number.
std::string with_variants(const std::string& variants) {
    return R"({"slug":"s","name":"n","category":"c","variants":[)" + variants + "]}";
}

// A member given twice is an error even when both values agree. Unlisted members are skipped
// whole: the slug inside "x" does not count as a second slug. The price may be null or absent,
// while the other members are required. The price must also be written as an integer, so 1.0 and
// 1e2 are refused although they are whole numbers. 9223372036854775807 is accepted, and one more
// is refused because it no longer fits a signed 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Members, ProductFromJsonTest,
    ::testing::Values(
        ConversionCase{"Complete", with_variants(variant_ok), ""},
        ConversionCase{"AnyOrderAndUnlistedMembers",
                       R"({"variants":[],"x":{"slug":1},"category":"c","name":"n","slug":"s"})",
                       ""},
        ConversionCase{"PriceNull",
                       with_variants(R"({"sku":"S","name":"","base_price_cents":null,"stock":""})"),
                       ""},
        ConversionCase{"PriceAbsent", with_variants(R"({"sku":"S","name":"","stock":""})"), ""},
        ConversionCase{"NotAnObject", "[1]", "product: not an object"},
        ConversionCase{"SlugMissing", R"({"name":"n","category":"c","variants":[]})",
                       "slug: missing"},
        ConversionCase{"SlugNotAString", R"({"slug":7,"name":"n","category":"c","variants":[]})",
                       "slug: not a string"},
        ConversionCase{"SlugTwice",
                       R"({"slug":"a","slug":"a","name":"n","category":"c","variants":[]})",
                       "slug: listed twice"},
        ConversionCase{"NameNull", R"({"slug":"s","name":null,"category":"c","variants":[]})",
                       "name: not a string"},
        ConversionCase{"CategoryMissing", R"({"slug":"s","name":"n","variants":[]})",
                       "category: missing"},
        ConversionCase{"VariantsMissing", R"({"slug":"s","name":"n","category":"c"})",
                       "variants: missing"},
        ConversionCase{"VariantsNotAnArray",
                       R"({"slug":"s","name":"n","category":"c","variants":{}})",
                       "variants: not an array"},
        ConversionCase{"VariantNotAnObject", with_variants(variant_ok + ",3"),
                       "variants[1]: not an object"},
        ConversionCase{"SkuMissing", with_variants(variant_ok + R"(,{"name":"","stock":""})"),
                       "variants[1].sku: missing"},
        ConversionCase{"VariantNameNumber", with_variants(R"({"sku":"S","name":1,"stock":""})"),
                       "variants[0].name: not a string"},
        ConversionCase{"StockMissing", with_variants(R"({"sku":"S","name":""})"),
                       "variants[0].stock: missing"},
        ConversionCase{
            "PriceTwice",
            with_variants(
                R"({"sku":"S","name":"","base_price_cents":1,"base_price_cents":1,"stock":""})"),
            "variants[0].base_price_cents: listed twice"},
        ConversionCase{"PriceWithFraction",
                       with_variants(R"({"sku":"S","name":"","base_price_cents":1.0,"stock":""})"),
                       "variants[0].base_price_cents: not a signed 64-bit integer"},
        ConversionCase{"PriceWithExponent",
                       with_variants(R"({"sku":"S","name":"","base_price_cents":1e2,"stock":""})"),
                       "variants[0].base_price_cents: not a signed 64-bit integer"},
        ConversionCase{
            "PriceBeyondSigned64Bits",
            with_variants(
                R"({"sku":"S","name":"","base_price_cents":9223372036854775808,"stock":""})"),
            "variants[0].base_price_cents: not a signed 64-bit integer"},
        ConversionCase{"PriceAsString",
                       with_variants(R"({"sku":"S","name":"","base_price_cents":"5","stock":""})"),
                       "variants[0].base_price_cents: not a signed 64-bit integer"},
        ConversionCase{
            "PriceLargestSigned",
            with_variants(
                R"({"sku":"S","name":"","base_price_cents":9223372036854775807,"stock":""})"),
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The slug, the SKU "a b" and the price -3 would not survive retain_offered, yet they must pass
// through here untouched. Checking them during conversion would turn a dropped entry into an error
// for the whole product.
TEST(ProductFromJson, KeepsTheValuesAsGiven) {
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    // The two raw strings join into one JSON text. In a raw string \t stays a backslash and a t,
    // so the JSON parser is what turns it into the tab expected below.
    ASSERT_EQ(
        parser
            .parse(std::string_view(
                R"({"slug":"Not-Checked_","name":"N\tx","category":"","variants":[)"
                R"({"sku":"a b","name":"v","base_price_cents":-3,"stock":"s"},{"sku":"b","name":"","stock":""}]})"))
            .get(element),
        simdjson::SUCCESS);
    // The second variant has no price member and must come out as nullopt, not as 0, which is a
    // valid price.
    const Product expected{.slug = "Not-Checked_",
                           .name = "N\tx",
                           .category = "",
                           .variants = {{"a b", "v", -3, "s"}, {"b", "", std::nullopt, ""}}};
    EXPECT_EQ(product_from_json(element), expected);
}

} // namespace
} // namespace velmora
