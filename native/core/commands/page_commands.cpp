#include "commands/page_commands.h"

#include "config/identity.h"
#include "config/urls.h"
#include "storage/catalog.h"
#include "text/clip.h"

#include <simdjson.h>

#include <vector>

namespace velmora::commands {
namespace {

constexpr std::size_t TITLE_LIMIT = 120;
constexpr std::size_t BODY_LIMIT = 300;

// The argument object of one call, converted member by member in the command's order.
class Arguments {
public:
    Arguments(std::string_view command, std::string_view json) : command_(command) {
        simdjson::dom::element root;
        if (json.empty() ||
            parser_.parse(json.data(), json.size()).get(root) != simdjson::SUCCESS ||
            root.get_object().get(object_) != simdjson::SUCCESS) {
            valid_ = false;
        }
    }

    Result<std::string> string(std::string_view name) {
        auto value = member(name);
        if (!value) return fail(value.error());
        std::string_view text;
        if (value->get_string().get(text) != simdjson::SUCCESS)
            return fail(error(name, "expected a string, got " + type_name(*value)));
        return std::string(text);
    }

    Result<std::vector<Product>> products(std::string_view name) {
        auto value = member(name);
        if (!value) return fail(value.error());
        simdjson::dom::array array;
        if (value->get_array().get(array) != simdjson::SUCCESS)
            return fail(error(name, "expected an array, got " + type_name(*value)));
        std::vector<Product> products;
        std::size_t index = 0;
        for (simdjson::dom::element element : array) {
            auto product = product_from_json(element);
            if (!product)
                return fail(error(name, "item " + std::to_string(index) + ": " + product.error()));
            products.push_back(std::move(*product));
            ++index;
        }
        return products;
    }

private:
    Result<simdjson::dom::element> member(std::string_view name) {
        if (!valid_) return fail(error(name, "the arguments are not a JSON object"));
        simdjson::dom::element value;
        if (object_.at_key(name).get(value) != simdjson::SUCCESS)
            return fail(error(name, "missing"));
        return value;
    }

    std::string error(std::string_view name, std::string_view what) const {
        return "invalid args `" + std::string(name) + "` for command `" + std::string(command_) +
               "`: " + std::string(what);
    }

    static std::string type_name(simdjson::dom::element value) {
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

    std::string_view command_;
    simdjson::dom::parser parser_;
    simdjson::dom::object object_;
    bool valid_ = true;
};

const std::string NULL_RESULT = "null";

// VERSION_TEXT is checked at compile time to be major.minor.patch, so it needs no escaping.
Result<std::string> app_version() {
    return "\"" + std::string(config::VERSION_TEXT) + "\"";
}

Result<std::string> scanner_mode(AppState& state) {
    return state.scanner() ? "true" : "false";
}

Result<std::string> open_offline(Window& caller) {
    if (auto navigated = caller.navigate(config::offline_url().href()); !navigated)
        return fail(navigated.error());
    return NULL_RESULT;
}

Result<std::string> cache_products(std::string_view args_json, AppState& state) {
    Arguments args("cache_products", args_json);
    auto items = args.products("items");
    if (!items) return fail(items.error());
    auto at = args.string("at");
    if (!at) return fail(at.error());
    if (auto saved = save_products(state.data_dir(), state.catalog_lock(), *items, *at); !saved)
        return fail(saved.error());
    return NULL_RESULT;
}

Result<std::string> cached_products(AppState& state) {
    return read_saved_json(state.data_dir(), state.catalog_lock());
}

Result<std::string> notify(std::string_view args_json, Platform& platform) {
    Arguments args("notify", args_json);
    auto title = args.string("title");
    if (!title) return fail(title.error());
    auto body = args.string("body");
    if (!body) return fail(body.error());
    if (auto shown = platform.show_notification(clip(*title, TITLE_LIMIT), clip(*body, BODY_LIMIT));
        !shown)
        return fail(shown.error());
    return NULL_RESULT;
}

} // namespace

std::optional<Result<std::string>> handle_page_command(std::string_view name,
                                                       std::string_view args_json, Window& caller,
                                                       AppState& state, Platform& platform) {
    if (name == "app_version") return app_version();
    if (name == "scanner_mode") return scanner_mode(state);
    if (name == "open_offline") return open_offline(caller);
    if (name == "cache_products") return cache_products(args_json, state);
    if (name == "cached_products") return cached_products(state);
    if (name == "notify") return notify(args_json, platform);
    return std::nullopt;
}

} // namespace velmora::commands
