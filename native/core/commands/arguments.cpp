/*
 * Parses the argument text of a page call once, on construction, and turns single members into C++
 * values as the command asks for them. A text that cannot be read raises no error at that point;
 * it is only remembered, and reported when a member is asked for. Both conversions fetch their
 * value through one lookup and pass its error on unchanged.
 */
#include "commands/arguments.h"

#include "text/lone_surrogates.h"

namespace velmora::commands {
namespace {

// The default stands for the parser's signed, unsigned and floating-point types alike, so 3 and
// 2.5 both read "a number".
std::string type_name(simdjson::dom::element value) {
    switch (value.type()) {
    case simdjson::dom::element_type::ARRAY:
        return "an array";
    case simdjson::dom::element_type::OBJECT:
        return "an object";
    case simdjson::dom::element_type::STRING:
        return "a string";
    case simdjson::dom::element_type::BOOL:
        return "a boolean";
    case simdjson::dom::element_type::NULL_VALUE:
        return "null";
    default:
        return "a number";
    }
}

} // namespace

Arguments::Arguments(std::string_view command, std::string_view json) : command_(command) {
    // A lone surrogate in a page's text is taken as U+FFFD rather than refusing the whole call.
    if (auto mended = replace_lone_surrogates(json)) {
        mended_ = std::move(*mended);
        // The view is taken after the move, because a short string lives inside its own object and
        // gets a new address.
        json = mended_;
    }
    simdjson::dom::element root;
    // The object refers to memory of the parser, so the parser is kept as a member and must not
    // parse again.
    if (json.empty() || parser_.parse(json.data(), json.size()).get(root) != simdjson::SUCCESS ||
        root.get_object().get(object_) != simdjson::SUCCESS) {
        valid_ = false;
    }
}

Result<std::string> Arguments::string(std::string_view name) {
    auto value = member(name);
    if (!value) return fail(value.error());
    std::string_view text;
    if (value->get_string().get(text) != simdjson::SUCCESS)
        return fail(error(name, "must be a string, not " + type_name(*value)));
    // Copied out, since the view points into the parser's memory.
    return std::string(text);
}

Result<std::vector<Product>> Arguments::products(std::string_view name) {
    auto value = member(name);
    if (!value) return fail(value.error());
    simdjson::dom::array array;
    if (value->get_array().get(array) != simdjson::SUCCESS)
        return fail(error(name, "must be an array, not " + type_name(*value)));
    std::vector<Product> products;
    std::size_t index = 0;
    for (simdjson::dom::element element : array) {
        auto product = product_from_json(element);
        // Items count from 0, so a bad second product reads "cache_products: `items` item 1: ..."
        // and nothing converted before it is returned.
        if (!product)
            return fail(error(name, "item " + std::to_string(index) + ": " + product.error()));
        products.push_back(std::move(*product));
        ++index;
    }
    return products;
}

// A member that is present but null is found here; the caller's type check then refuses it.
Result<simdjson::dom::element> Arguments::member(std::string_view name) {
    if (!valid_) return fail(error(name, "cannot be read: the arguments are not a JSON object"));
    simdjson::dom::element value;
    if (object_.at_key(name).get(value) != simdjson::SUCCESS)
        return fail(error(name, "is missing"));
    return value;
}

std::string Arguments::error(std::string_view name, std::string_view what) const {
    return std::string(command_) + ": `" + std::string(name) + "` " + std::string(what);
}

} // namespace velmora::commands
