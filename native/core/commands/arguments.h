#pragma once
// The argument object of one page-command call, converted member by member as the command asks.
// Every error names the command and the argument: "cache_products: `items` is missing".

#include "base/result.h"
#include "storage/catalog.h"

#include <simdjson.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmora::commands {

class Arguments {
public:
    // `command` must outlive the arguments. A text that is no JSON object makes every member
    // missing, so commands without arguments accept anything.
    Arguments(std::string_view command, std::string_view json);

    // A JSON string; null is refused.
    Result<std::string> string(std::string_view name);
    // A JSON array of products by the catalog's member rules; one bad element fails the whole.
    Result<std::vector<Product>> products(std::string_view name);

private:
    Result<simdjson::dom::element> member(std::string_view name);
    std::string error(std::string_view name, std::string_view what) const;

    std::string_view command_;
    std::string mended_; // the JSON text with its lone surrogates replaced, when it had any
    simdjson::dom::parser parser_;
    simdjson::dom::object object_;
    bool valid_ = true;
};

} // namespace velmora::commands
