#include "storage/catalog.h"

#include "storage/catalog_format.h"
#include "storage/file.h"
#include "storage/offered.h"
#include "storage/start_work.h"
#include "text/clip.h"
#include "text/json_write.h"

#include <algorithm>
#include <array>
#include <future>
#include <span>

namespace velmora {
namespace {

namespace dom = simdjson::dom;

constexpr std::string_view EMPTY_CATALOG_JSON = R"({"at":"","items":[]})";

// A conversion fault: the member path from the value converted ("variants[2].sku"; empty for
// that value itself) and the problem.
struct Fault {
    std::string path;
    std::string_view problem;

    std::string text(std::string_view value_name) const {
        return (path.empty() ? std::string(value_name) : path) + ": " + std::string(problem);
    }
};

// Reads members by the catalog's rules and remembers the first fault; once there is one,
// every further read gives an empty value, so a record can be built in one expression and
// checked afterwards. Paths are only built for a fault.
class MemberReader {
public:
    const std::optional<Fault>& fault() const { return fault_; }

    // The members of the object `element` named in `names`, by position. A listed member
    // given twice is a fault; members not listed are skipped.
    template <std::size_t N>
    std::array<std::optional<dom::element>, N>
    listed(dom::element element, const std::array<std::string_view, N>& names) {
        std::array<std::optional<dom::element>, N> found;
        dom::object object;
        if (fault_) return found;
        if (element.get_object().get(object)) return set("", "not an object"), found;
        for (auto [key, value] : object) {
            const auto at = std::ranges::find(names, key);
            if (at == names.end()) continue;
            auto& slot = found[static_cast<std::size_t>(at - names.begin())];
            if (slot) return set(key, "listed twice"), found;
            slot = value;
        }
        return found;
    }

    std::string string(const std::optional<dom::element>& element, std::string_view name) {
        std::string_view text;
        if (fault_) return {};
        if (!element) return set(name, "missing"), std::string();
        if (element->get_string().get(text)) return set(name, "not a string"), std::string();
        return std::string(text);
    }

    // Absent and null both mean "price on request". The parser types a number with a fraction
    // or an exponent as a double and one above the signed range as unsigned: both are faults.
    std::optional<std::int64_t> price(const std::optional<dom::element>& element,
                                      std::string_view name) {
        if (fault_ || !element || element->is_null()) return std::nullopt;
        if (element->type() != dom::element_type::INT64)
            return set(name, "not a signed 64-bit integer"), std::nullopt;
        return element->get_int64().value_unsafe();
    }

    // Each element of the array member `name` converted by `convert`; a fault inside names
    // the element's index.
    template <class T, class Convert>
    std::vector<T> each(const std::optional<dom::element>& element, std::string_view name,
                        Convert convert) {
        std::vector<T> out;
        dom::array array;
        if (fault_) return out;
        if (!element) return set(name, "missing"), out;
        if (element->get_array().get(array)) return set(name, "not an array"), out;
        out.reserve(array.size());
        std::size_t index = 0;
        for (dom::element item : array) {
            MemberReader inner;
            out.push_back(convert(inner, item));
            if (inner.fault_) {
                std::string path = std::string(name) + "[" + std::to_string(index) + "]";
                if (!inner.fault_->path.empty()) path += "." + inner.fault_->path;
                fault_ = Fault{std::move(path), inner.fault_->problem};
                return out;
            }
            ++index;
        }
        return out;
    }

private:
    void set(std::string_view path, std::string_view problem) {
        fault_ = Fault{std::string(path), problem};
    }

    std::optional<Fault> fault_;
};

Variant variant_from(MemberReader& read, dom::element element) {
    static constexpr std::array<std::string_view, 4> names{"sku", "name", "base_price_cents",
                                                           "stock"};
    const auto [sku, name, price, stock] = read.listed(element, names);
    return {.sku = read.string(sku, "sku"),
            .name = read.string(name, "name"),
            .base_price_cents = read.price(price, "base_price_cents"),
            .stock = read.string(stock, "stock")};
}

Product product_from(MemberReader& read, dom::element element) {
    static constexpr std::array<std::string_view, 4> names{"slug", "name", "category", "variants"};
    const auto [slug, name, category, variants] = read.listed(element, names);
    return {.slug = read.string(slug, "slug"),
            .name = read.string(name, "name"),
            .category = read.string(category, "category"),
            .variants = read.each<Variant>(variants, "variants", variant_from)};
}

// The catalog held by `text` (which has the parser's padding in its capacity) by the rules
// of the data model, or nothing.
std::optional<Saved> saved_from_json(const std::string& text) {
    static constexpr std::array<std::string_view, 2> names{"at", "items"};
    dom::parser parser;
    dom::element root;
    if (parser.parse(text).get(root)) return std::nullopt;
    MemberReader read;
    const auto [at, items] = read.listed(root, names);
    Saved saved{.at = read.string(at, "at"),
                .items = read.each<Product>(items, "items", product_from)};
    if (read.fault()) return std::nullopt;
    return saved;
}

Result<std::string> read_catalog_file(const std::filesystem::path& file) {
    return read_file(file, SAVED_FILE_LIMIT, simdjson::SIMDJSON_PADDING);
}

Saved load_saved(const std::filesystem::path& file) {
    const auto text = read_catalog_file(file);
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
        auto saved = saved_from_json(text);
        usable_ = saved.has_value();
        parsed_ = std::move(saved).value_or(Saved{});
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
    // False when the text held no catalog by the rules of the data model.
    bool usable() const { return usable_; }

private:
    bool usable_ = true;
    CompactCatalog catalog_;
    Saved parsed_;
    std::string at_json_;
    std::vector<std::string> texts_;
};

// The pieces of {"at":AT,"items":[P,P,...]}, in order, for replace_file() to write. Stored
// products that lie next to each other in the stored text go out as one piece with the comma
// between them, so a compact file is copied through in a few large pieces.
std::vector<std::string_view> compose(std::string_view at_json,
                                      std::span<const CompactProduct> fresh,
                                      std::span<const CompactProduct> stored) {
    std::vector<std::string_view> pieces{R"({"at":)", at_json, R"(,"items":[)"};
    bool first = true;
    bool in_run = false; // the last piece is a run of stored products
    auto add = [&](std::string_view json, bool from_store) {
        const std::string_view last = pieces.back();
        const char* last_end = last.data() + last.size();
        if (in_run && from_store && last_end + 1 == json.data() && *last_end == ',') {
            pieces.back() = {last.data(), last.size() + 1 + json.size()};
        } else {
            if (!first) pieces.push_back(",");
            pieces.push_back(json);
        }
        first = false;
        in_run = from_store;
    };
    for (const CompactProduct& product : fresh)
        add(product.json, false);
    for (const CompactProduct& product : stored)
        add(product.json, true);
    pieces.push_back("]}");
    return pieces;
}

// The offered products that pass the checks, clipped, and each written in compact form.
struct Offer {
    std::vector<Product> retained;
    std::vector<std::string> texts;
    std::string at_json; // the offered `at`, clipped and written
};

Offer offer_of(const std::vector<Product>& offered, std::string_view at) {
    Offer offer{.retained = retain_offered(offered), .texts = {}, .at_json = {}};
    offer.texts.reserve(offer.retained.size());
    for (const Product& product : offer.retained)
        offer.texts.push_back(product_json(product));
    append_json_string(offer.at_json, clip(at, AT_LIMIT));
    return offer;
}

// The bytes of text an offer holds, which is about what checking and writing it costs.
std::size_t text_bytes(const std::vector<Product>& offered) {
    std::size_t bytes = 0;
    for (const Product& p : offered) {
        bytes += p.slug.size() + p.name.size() + p.category.size();
        for (const Variant& v : p.variants)
            bytes += v.sku.size() + v.name.size() + v.stock.size();
    }
    return bytes;
}

// From this size on, an offer is worth a thread of its own (about 0.05 ms to start and join)
// beside the read of the stored file: the largest offer holds some 400 KiB and takes 0.6 ms.
constexpr std::size_t OFFER_BYTES_FOR_A_THREAD = 64 * 1024;

} // namespace

Result<Product> product_from_json(dom::element element) {
    MemberReader read;
    Product product = product_from(read, element);
    if (read.fault()) return fail(read.fault()->text("product"));
    return product;
}

Status save_products(const std::filesystem::path& data_dir, const std::vector<Product>& offered,
                     std::string_view at) {
    if (offered.size() > MAX_OFFERED_PRODUCTS) return fail("too many products");
    // A large offer is checked and written while the stored file is read and scanned.
    std::future<Offer> checking;
    if (text_bytes(offered) >= OFFER_BYTES_FOR_A_THREAD)
        checking = start_work([&] { return offer_of(offered, at); });

    const std::filesystem::path file = data_dir / "saved.json";
    auto read = read_catalog_file(file);
    const std::string text = read ? std::move(*read) : std::string{};
    const StoredCatalog stored(text);
    const CompactCatalog& loaded = stored.get();
    const Offer offer = checking.valid() ? checking.get() : offer_of(offered, at);
    std::vector<CompactProduct> fresh;
    for (std::size_t i = 0; i < offer.retained.size(); ++i)
        fresh.push_back({offer.retained[i].slug, offer.texts[i]});
    // A file there that holds no catalog (damaged, cut off, too large to be one) is kept aside
    // rather than lost to this save; no file, or no regular one, is nothing to keep.
    if (!read || !stored.usable())
        if (auto kept = set_aside_damaged(file); !kept) return kept;

    if (fresh.empty()) return replace_file(file, compose(loaded.at_json, {}, loaded.items));

    // Stored products saved again move to the front with their new content; a stored slug
    // that needed escaping cannot equal a checked one, so comparing as written is exact.
    std::vector<CompactProduct> kept;
    kept.reserve(std::min(loaded.items.size(), MAX_SAVED_PRODUCTS));
    for (const CompactProduct& product : loaded.items) {
        if (fresh.size() + kept.size() >= MAX_SAVED_PRODUCTS) break;
        const bool again = std::ranges::any_of(
            fresh, [&](const CompactProduct& f) { return f.slug == product.slug; });
        if (!again) kept.push_back(product);
    }
    return replace_file(file, compose(offer.at_json, fresh, kept));
}

Saved read_saved(const std::filesystem::path& data_dir) {
    return load_saved(data_dir / "saved.json");
}

std::string read_saved_json(const std::filesystem::path& data_dir) {
    auto read = read_catalog_file(data_dir / "saved.json");
    if (!read) return std::string(EMPTY_CATALOG_JSON);
    std::string text = std::move(*read);
    if (scan_compact(text)) return text;
    if (auto saved = saved_from_json(text)) return saved_json(*saved);
    return std::string(EMPTY_CATALOG_JSON);
}

} // namespace velmora
