// The product conversion behind cache_products, then the checks: a converted product writes
// and reads back unchanged, and what the checks retain obeys the catalog's limits.

#include "storage/catalog.h"
#include "storage/catalog_format.h"
#include "storage/offered.h"
#include "storage_fuzz_support.h"

#include <simdjson.h>

#include <cstdint>

// Takes the input as one JSON value and follows it through conversion, writing, reading back and
// the retention checks. Input that is not JSON ends the run early without a failure, and so does a
// product that is refused with an error in the expected form.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using fuzz::code_points, fuzz::has_control;
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    if (parser.parse(reinterpret_cast<const char*>(data), size).get(element)) return 0;
    const Result<Product> product = product_from_json(element);
    if (!product) {
        fuzz::check(product.error().find(": ") != std::string::npos, "the error names a member");
        return 0;
    }

    const std::string json = product_json(*product);
    simdjson::dom::element back;
    // Parsing again with the same parser invalidates `element`, so nothing may read it from here
    // on.
    fuzz::check(!parser.parse(json).get(back), "the written product parses");
    fuzz::check(product_from_json(back) == *product, "the written product converts back unchanged");

    // The span covers a single product, so the loop body runs not at all when the checks drop it.
    for (const Product& kept : retain_offered(std::span(&*product, 1))) {
        // Slugs and SKUs are measured in bytes, while the clipped texts below are measured in code
        // points: a name of 200 two-byte letters is 400 bytes long and still passes.
        fuzz::check(!kept.slug.empty() && kept.slug.size() <= MAX_SLUG_LENGTH, "slug length");
        fuzz::check(!kept.variants.empty() && kept.variants.size() <= MAX_VARIANTS,
                    "variant count");
        fuzz::check(code_points(kept.name) <= PRODUCT_NAME_LIMIT && !has_control(kept.name),
                    "name clipped");
        fuzz::check(code_points(kept.category) <= CATEGORY_LIMIT && !has_control(kept.category),
                    "category clipped");
        for (const Variant& v : kept.variants) {
            fuzz::check(!v.sku.empty() && v.sku.size() <= MAX_SKU_LENGTH, "sku length");
            // A variant without a price is allowed; a price that is present may equal either
            // bound.
            fuzz::check(!v.base_price_cents ||
                            (*v.base_price_cents >= 0 && *v.base_price_cents <= max_price_cents),
                        "price range");
            fuzz::check(code_points(v.name) <= VARIANT_NAME_LIMIT && !has_control(v.name),
                        "variant name clipped");
            fuzz::check(code_points(v.stock) <= STOCK_LIMIT && !has_control(v.stock),
                        "stock clipped");
        }
    }
    return 0;
}
