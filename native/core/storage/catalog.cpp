#include "storage/catalog.h"

#include "storage/catalog_format.h"
#include "storage/file.h"
#include "storage/offered.h"
#include "text/clip.h"
#include "text/json_write.h"

#include <algorithm>
#include <array>
#include <span>

namespace velmora {
namespace {

namespace dom = simdjson::dom;

constexpr std::string_view empty_catalog_json = R"({"at":"","items":[]})";

std::unexpected<std::string> member_error(std::string_view path, std::string_view problem) {
    return fail(std::string(path) + ": " + std::string(problem));
}

// The listed members of `object`, by the position of their name in `names`; a listed member
// given twice is an error, members not listed are skipped.
template <std::size_t N>
Result<std::array<std::optional<dom::element>, N>>
listed_members(dom::object object, const std::array<std::string_view, N>& names,
               std::string_view prefix) {
    std::array<std::optional<dom::element>, N> found;
    for (auto [key, value] : object) {
        const auto at = std::ranges::find(names, key);
        if (at == names.end()) continue;
        auto& slot = found[static_cast<std::size_t>(at - names.begin())];
        if (slot) return member_error(std::string(prefix) + std::string(key), "listed twice");
        slot = value;
    }
    return found;
}

Result<std::string> string_member(const std::optional<dom::element>& element,
                                  const std::string& path) {
    if (!element) return member_error(path, "missing");
    std::string_view text;
    if (element->get_string().get(text)) return member_error(path, "not a string");
    return std::string(text);
}

Result<dom::array> array_member(const std::optional<dom::element>& element,
                                const std::string& path) {
    if (!element) return member_error(path, "missing");
    dom::array array;
    if (element->get_array().get(array)) return member_error(path, "not an array");
    return array;
}

Result<std::optional<std::int64_t>> price_member(const std::optional<dom::element>& element,
                                                 const std::string& path) {
    if (!element || element->is_null()) return std::nullopt;
    // The parser types a number with a fraction or an exponent as a double and one above the
    // signed range as unsigned; both are refused here.
    if (element->type() != dom::element_type::INT64)
        return member_error(path, "not a signed 64-bit integer");
    return std::optional<std::int64_t>(element->get_int64().value_unsafe());
}

Result<dom::object> object_of(dom::element element, std::string_view path) {
    dom::object object;
    if (element.get_object().get(object))
        return member_error(path.empty() ? "product" : path, "not an object");
    return object;
}

Result<Variant> variant_from_json(dom::element element, const std::string& prefix) {
    static constexpr std::array<std::string_view, 4> names{"sku", "name", "base_price_cents",
                                                           "stock"};
    const auto object = object_of(element, prefix.substr(0, prefix.size() - 1));
    if (!object) return std::unexpected(object.error());
    const auto members = listed_members(*object, names, prefix);
    if (!members) return std::unexpected(members.error());
    const auto& [sku, name, price, stock] = *members;
    Variant variant;
    if (auto v = string_member(sku, prefix + "sku"))
        variant.sku = std::move(*v);
    else
        return std::unexpected(v.error());
    if (auto v = string_member(name, prefix + "name"))
        variant.name = std::move(*v);
    else
        return std::unexpected(v.error());
    if (auto v = price_member(price, prefix + "base_price_cents"))
        variant.base_price_cents = *v;
    else
        return std::unexpected(v.error());
    if (auto v = string_member(stock, prefix + "stock"))
        variant.stock = std::move(*v);
    else
        return std::unexpected(v.error());
    return variant;
}

Result<Product> product_at(dom::element element, const std::string& prefix) {
    static constexpr std::array<std::string_view, 4> names{"slug", "name", "category", "variants"};
    const auto object =
        object_of(element, prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1));
    if (!object) return std::unexpected(object.error());
    const auto members = listed_members(*object, names, prefix);
    if (!members) return std::unexpected(members.error());
    const auto& [slug, name, category, variants] = *members;
    Product product;
    if (auto v = string_member(slug, prefix + "slug"))
        product.slug = std::move(*v);
    else
        return std::unexpected(v.error());
    if (auto v = string_member(name, prefix + "name"))
        product.name = std::move(*v);
    else
        return std::unexpected(v.error());
    if (auto v = string_member(category, prefix + "category"))
        product.category = std::move(*v);
    else
        return std::unexpected(v.error());
    const auto array = array_member(variants, prefix + "variants");
    if (!array) return std::unexpected(array.error());
    std::size_t index = 0;
    for (dom::element item : *array) {
        auto variant =
            variant_from_json(item, prefix + "variants[" + std::to_string(index++) + "].");
        if (!variant) return std::unexpected(variant.error());
        product.variants.push_back(std::move(*variant));
    }
    return product;
}

// The catalog held by `text` (which has the parser's padding in its capacity), by the rules
// of the data model; anything else is an error naming the first fault found.
Result<Saved> saved_from_json(const std::string& text) {
    static constexpr std::array<std::string_view, 2> names{"at", "items"};
    dom::parser parser;
    dom::element root;
    if (const auto error = parser.parse(text).get(root))
        return fail(simdjson::error_message(error));
    const auto object = object_of(root, "catalog");
    if (!object) return std::unexpected(object.error());
    const auto members = listed_members(*object, names, "");
    if (!members) return std::unexpected(members.error());
    Saved saved;
    if (auto v = string_member((*members)[0], "at"))
        saved.at = std::move(*v);
    else
        return std::unexpected(v.error());
    const auto items = array_member((*members)[1], "items");
    if (!items) return std::unexpected(items.error());
    std::size_t index = 0;
    for (dom::element item : *items) {
        auto product = product_at(item, "items[" + std::to_string(index++) + "].");
        if (!product) return std::unexpected(product.error());
        saved.items.push_back(std::move(*product));
    }
    return saved;
}

Saved load_saved(const std::filesystem::path& file) {
    const auto text = read_file(file, simdjson::SIMDJSON_PADDING);
    if (!text) return {};
    return saved_from_json(*text).value_or(Saved{});
}

// The stored catalog as compact product texts. A compact file is taken as it stands, its
// products pointing into `text`; any other valid file is rebuilt in compact form, and an
// unusable one reads as the empty catalog. Not movable: the views point into its members.
class StoredCatalog {
public:
    explicit StoredCatalog(const std::string& text) {
        if (auto compact = scan_compact(text)) {
            catalog_ = std::move(*compact);
            return;
        }
        parsed_ = saved_from_json(text).value_or(Saved{});
        at_json_.clear();
        append_json_string(at_json_, parsed_.at);
        texts_.reserve(parsed_.items.size());
        for (const Product& product : parsed_.items)
            texts_.push_back(product_json(product));
        catalog_.at_json = at_json_;
        for (std::size_t i = 0; i < texts_.size(); ++i)
            catalog_.items.push_back({parsed_.items[i].slug, texts_[i]});
    }
    StoredCatalog(const StoredCatalog&) = delete;
    StoredCatalog& operator=(const StoredCatalog&) = delete;

    const CompactCatalog& get() const { return catalog_; }

private:
    CompactCatalog catalog_;
    Saved parsed_;
    std::string at_json_;
    std::vector<std::string> texts_;
};

// {"at":AT,"items":[P,P,...]} from compact pieces, in one allocation of the exact size.
std::string compose(std::string_view at_json, std::span<const CompactProduct> first,
                    std::span<const CompactProduct> then) {
    constexpr std::string_view head = R"({"at":)", middle = R"(,"items":[)", tail = "]}";
    std::size_t size = head.size() + at_json.size() + middle.size() + tail.size();
    for (auto part : {first, then})
        for (const CompactProduct& p : part)
            size += p.json.size() + 1;
    std::string out;
    out.reserve(size);
    out += head;
    out += at_json;
    out += middle;
    bool comma = false;
    for (auto part : {first, then}) {
        for (const CompactProduct& p : part) {
            if (comma) out += ',';
            out += p.json;
            comma = true;
        }
    }
    out += tail;
    return out;
}

} // namespace

Result<Product> product_from_json(dom::element element) {
    return product_at(element, "");
}

Status save_products(const std::filesystem::path& data_dir, std::mutex& catalog_lock,
                     const std::vector<Product>& offered, std::string_view at) {
    if (offered.size() > max_offered_products) return fail("too many products");
    const std::vector<Product> retained = retain_offered(offered);
    std::vector<std::string> fresh_texts;
    std::vector<CompactProduct> fresh;
    for (const Product& product : retained)
        fresh_texts.push_back(product_json(product));
    for (std::size_t i = 0; i < retained.size(); ++i)
        fresh.push_back({retained[i].slug, fresh_texts[i]});
    std::string fresh_at;
    append_json_string(fresh_at, clip(at, at_limit));

    std::lock_guard hold(catalog_lock);
    const std::filesystem::path file = data_dir / "saved.json";
    const std::string text = read_file(file, simdjson::SIMDJSON_PADDING).value_or(std::string{});
    const StoredCatalog stored(text);
    const CompactCatalog& loaded = stored.get();

    if (fresh.empty()) return replace_file(file, compose(loaded.at_json, {}, loaded.items));

    // Stored products saved again move to the front with their new content; a stored slug
    // that needed escaping cannot equal a checked one, so comparing as written is exact.
    std::vector<CompactProduct> kept;
    kept.reserve(std::min(loaded.items.size(), max_saved_products));
    for (const CompactProduct& product : loaded.items) {
        if (fresh.size() + kept.size() >= max_saved_products) break;
        const bool again = std::ranges::any_of(
            fresh, [&](const CompactProduct& f) { return f.slug == product.slug; });
        if (!again) kept.push_back(product);
    }
    return replace_file(file, compose(fresh_at, fresh, kept));
}

Saved read_saved(const std::filesystem::path& data_dir, std::mutex& catalog_lock) {
    std::lock_guard hold(catalog_lock);
    return load_saved(data_dir / "saved.json");
}

std::string read_saved_json(const std::filesystem::path& data_dir, std::mutex& catalog_lock) {
    std::string text;
    {
        std::lock_guard hold(catalog_lock);
        auto read = read_file(data_dir / "saved.json", simdjson::SIMDJSON_PADDING);
        if (!read) return std::string(empty_catalog_json);
        text = std::move(*read);
    }
    if (scan_compact(text)) return text;
    if (auto saved = saved_from_json(text)) return saved_json(*saved);
    return std::string(empty_catalog_json);
}

} // namespace velmora
