#include "storage/catalog_format.h"

#include "storage/start_work.h"
#include "text/json_write.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

void append_product_json(std::string& out, const Product& product) {
    out += R"({"slug":)";
    append_json_string(out, product.slug);
    out += R"(,"name":)";
    append_json_string(out, product.name);
    out += R"(,"category":)";
    append_json_string(out, product.category);
    out += R"(,"variants":[)";
    for (std::size_t i = 0; i < product.variants.size(); ++i) {
        const Variant& variant = product.variants[i];
        out += i == 0 ? R"({"sku":)" : R"(,{"sku":)";
        append_json_string(out, variant.sku);
        out += R"(,"name":)";
        append_json_string(out, variant.name);
        out += R"(,"base_price_cents":)";
        // Tests whether a price is present, not its value: a price of 0 is written as 0, and only
        // a missing one as null.
        if (variant.base_price_cents)
            append_json_int(out, *variant.base_price_cents);
        else
            out += "null";
        out += R"(,"stock":)";
        append_json_string(out, variant.stock);
        out += '}';
    }
    out += "]}";
}

std::string product_json(const Product& product) {
    // Room for the texts, the fixed parts and a few escapes, so the text grows in place.
    std::size_t size = 64 + product.slug.size() + product.name.size() + product.category.size();
    // A variant's keys, braces, commas and quotes take 52 bytes and its price at most 20, so 96
    // leaves some slack.
    for (const Variant& v : product.variants)
        size += 96 + v.sku.size() + v.name.size() + v.stock.size();
    std::string out;
    out.reserve(size + size / 8);
    append_product_json(out, product);
    return out;
}

std::string saved_json(const Saved& saved) {
    std::string out = R"({"at":)";
    append_json_string(out, saved.at);
    out += R"(,"items":[)";
    for (std::size_t i = 0; i < saved.items.size(); ++i) {
        if (i != 0) out += ',';
        append_product_json(out, saved.items[i]);
    }
    out += "]}";
    return out;
}

namespace {

// A cursor over the text that accepts exactly the writer's output, piece by piece.
class Scanner {
public:
    explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    const char* position() const { return p_; }
    bool at_end() const { return p_ == end_; }

    // Consumes the piece only on a full match. price() and array() rely on this to try one form
    // and then another from the same position.
    bool literal(std::string_view piece) {
        if (static_cast<std::size_t>(end_ - p_) < piece.size() ||
            std::memcmp(p_, piece.data(), piece.size()) != 0)
            return false;
        p_ += piece.size();
        return true;
    }

    // A string escaped as append_json_string() escapes; `content` is the text between quotes.
    bool string(std::string_view* content = nullptr) {
        if (!literal("\"")) return false;
        const char* start = p_;
        if (!string_body()) return false;
        if (content) *content = {start, static_cast<std::size_t>(p_ - start)};
        // string_body() stops on the closing quote, so the content ends before it and the cursor
        // still has to step over it.
        ++p_;
        return true;
    }

    // null, or a decimal integer that fits 64 signed bits, without "-0".
    bool price() {
        if (literal("null")) return true;
        const char* start = p_;
        std::int64_t value = 0;
        // from_chars takes no leading space or plus sign and reports overflow as an error. It
        // stops at the first non-digit: for 1.5 it reads 1, and the caller's next literal then
        // fails on the point.
        const auto [ptr, ec] = std::from_chars(p_, end_, value);
        if (ec != std::errc{} || ptr == start) return false;
        const bool negative = *start == '-';
        const char* digits = start + negative;
        if (*digits == '0' && (ptr - digits > 1 || negative)) return false; // 00, 01, -0
        p_ = ptr;
        return true;
    }

    // "[" item ("," item)* "]" or "[]".
    template <class Item> bool array(Item item) {
        if (!literal("[")) return false;
        if (literal("]")) return true;
        // A comma commits to another item, so a trailing comma before the bracket fails.
        do {
            if (!item()) return false;
        } while (literal(","));
        return literal("]");
    }

private:
    // Moves to the closing quote of a string, over plain bytes and the writer's escapes; a raw
    // control character or the end of the text fails. Sixteen bytes at a time where SSE2 is
    // there, taking every hit of a block from one load, and the rest one by one.
    bool string_body() {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
        const __m128i last_control = _mm_set1_epi8(0x1F);
        while (end_ - p_ >= 16) {
            const char* block = p_;
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
            // A byte is a control character when its unsigned maximum with 0x1F is still 0x1F. The
            // unsigned form matters: a signed comparison would count UTF-8 bytes from 0x80 up as
            // negative and reject them.
            const __m128i hits =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                             _mm_cmpeq_epi8(_mm_max_epu8(x, last_control), last_control));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
            while (mask != 0) {
                p_ = block + std::countr_zero(mask);
                if (*p_ == '"') return true;
                if (*p_ != '\\' || !escape()) return false;
                const auto passed = p_ - block; // an escape can reach into the next block
                // Drops the hits the escape has consumed. With backslash, backslash, quote at
                // offsets 4 to 6, the escape ends at 6, bits 4 and 5 are cleared and the quote is
                // rightly taken as the end.
                mask = passed >= 16 ? 0 : mask & (~0u << passed);
            }
            // An escape starting at offset 15 leaves the cursor at 17 or later; it must stay
            // there, or the next block would begin inside the escape.
            if (p_ < block + 16) p_ = block + 16;
        }
#endif
        // Handles the last bytes, fewer than 16, or the whole string where SSE2 is absent. It must
        // accept and refuse the same bytes as the block loop.
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') return true;
            if (c == '\\') {
                if (!escape()) return false;
            } else if (c < 0x20) {
                return false;
            } else {
                ++p_;
            }
        }
        return false;
    }

    // One escape the writer makes: \" \\ \b \f \n \r \t, or \u00xx in lower-case hex for the
    // other control characters.
    bool escape() {
        if (end_ - p_ < 2) return false;
        switch (p_[1]) {
        case '"':
        case '\\':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            p_ += 2;
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        if (end_ - p_ < 6 || std::memcmp(p_, "\\u00", 4) != 0) return false;
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int high = hex(p_[4]), low = hex(p_[5]);
        if (high < 0 || high > 1 || low < 0) return false;
        const int code = high * 16 + low;
        if (code == '\b' || code == '\f' || code == '\n' || code == '\r' || code == '\t')
            return false;
        p_ += 6;
        return true;
    }

    const char* p_;
    const char* end_;
};

bool scan_variant(Scanner& s) {
    return s.literal(R"({"sku":)") && s.string() && s.literal(R"(,"name":)") && s.string() &&
           s.literal(R"(,"base_price_cents":)") && s.price() && s.literal(R"(,"stock":)") &&
           s.string() && s.literal("}");
}

// Sets product.json even on failure, when it covers just the part scanned so far; the caller must
// check the result first.
bool scan_product(Scanner& s, CompactProduct& product) {
    const char* start = s.position();
    const bool ok = s.literal(R"({"slug":)") && s.string(&product.slug) &&
                    s.literal(R"(,"name":)") && s.string() && s.literal(R"(,"category":)") &&
                    s.string() && s.literal(R"(,"variants":)") &&
                    s.array([&] { return scan_variant(s); }) && s.literal("}");
    product.json = {start, static_cast<std::size_t>(s.position() - start)};
    return ok;
}

// The products of `text`, which must hold them one after another with a comma between them
// and nothing else; well-formed UTF-8 included.
std::optional<std::vector<CompactProduct>> scan_products(std::string_view text) {
    if (!simdjson::validate_utf8(text.data(), text.size())) return std::nullopt;
    Scanner s(text);
    std::vector<CompactProduct> products;
    do {
        CompactProduct product;
        if (!scan_product(s, product)) return std::nullopt;
        products.push_back(product);
    } while (s.literal(","));
    if (!s.at_end()) return std::nullopt;
    return products;
}

// Where a product begins after a comma. In a compact text these bytes stand nowhere else: a
// quote inside a string follows a backslash, and one that ends a string is followed by a
// comma, a colon, a bracket or a brace.
constexpr std::string_view NEXT_PRODUCT = R"(,{"slug":")";

// Large lists of products are scanned in parts at once, each on a thread of its own: parts of
// at least this size, at most this many.
constexpr std::size_t PART_SIZE = 512 * 1024;
constexpr std::size_t MAX_PARTS = 8;

// The list `items` (between the brackets) cut at commas before products into parts of about
// equal size. Wherever the cuts fell, the list would be valid exactly when every part is, each
// being checked to be products with commas between them: only the balance depends on them.
std::vector<std::string_view> parts_of(std::string_view items) {
    std::size_t count = std::min(MAX_PARTS, items.size() / PART_SIZE + 1);
    if (count > 1) count = std::min<std::size_t>(count, std::thread::hardware_concurrency());
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (std::size_t i = 1; i < count; ++i) {
        const std::size_t cut = items.find(NEXT_PRODUCT, std::max(from, i * items.size() / count));
        if (cut == std::string_view::npos) break;
        parts.push_back(items.substr(from, cut - from));
        from = cut + 1;
    }
    parts.push_back(items.substr(from));
    return parts;
}

// The products of every part, in order; the first part is scanned here, the others each on a
// thread of its own.
std::optional<std::vector<CompactProduct>> scan_parts(std::string_view items) {
    const std::vector<std::string_view> parts = parts_of(items);
    std::vector<std::future<std::optional<std::vector<CompactProduct>>>> others;
    for (std::size_t i = 1; i < parts.size(); ++i)
        others.push_back(start_work([part = parts[i]] { return scan_products(part); }));
    auto products = scan_products(parts[0]);
    for (auto& other : others) {
        auto more = other.get(); // waits for every thread, also after a fault
        if (products && more)
            products->insert(products->end(), more->begin(), more->end());
        else
            products.reset();
    }
    return products;
}

} // namespace

std::optional<CompactCatalog> scan_compact(std::string_view text) {
    Scanner s(text);
    CompactCatalog catalog;
    if (!s.literal(R"({"at":)")) return std::nullopt;
    const char* at_start = s.position();
    if (!s.string()) return std::nullopt;
    catalog.at_json = {at_start, static_cast<std::size_t>(s.position() - at_start)};
    if (!simdjson::validate_utf8(at_start, catalog.at_json.size()) || !s.literal(R"(,"items":[)"))
        return std::nullopt;
    if (s.literal("]}")) {
        if (!s.at_end()) return std::nullopt;
        return catalog;
    }
    // The products run to the "]}" that ends the text.
    const auto items_start = static_cast<std::size_t>(s.position() - text.data());
    if (!text.ends_with("]}") || text.size() - 2 < items_start) return std::nullopt;
    auto items = scan_parts(text.substr(items_start, text.size() - 2 - items_start));
    if (!items) return std::nullopt;
    catalog.items = std::move(*items);
    return catalog;
}

} // namespace velmora
