/*
 * Reads the web-platform-tests JSON files into plain case structs that gtest's value-parameterized
 * suites take as parameters. Each loader keeps a parser on its own stack, gets the document root
 * from load(), and copies the strings it needs into the returned vector, so nothing refers to the
 * parser afterwards. Files that cannot be read or parsed, and required strings that are missing,
 * abort the process rather than quietly shrink the set of tests. Indexes start at 1 and, with
 * case_name(), give each case a distinct test name within its suite.
 */
#include "wpt_data.h"

#include "../support/wpt_json.h"

#include <simdjson.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace velmora::url::test {
namespace {

std::string path_of(const char* file) {
    return std::string(VELMORA_WPT_DIR "/") + file;
}

[[noreturn]] void broken(const char* file, const char* what) {
    std::fprintf(stderr, "%s: %s\n", file, what);
    std::abort();
}

// The returned element points into the parser's document, so the parser must outlive it and must
// not parse anything else while it is in use. The local text buffers may go, because the parser
// keeps its own copy of the strings.
simdjson::dom::element load(simdjson::dom::parser& parser, const char* file) {
    simdjson::padded_string raw;
    if (simdjson::padded_string::load(path_of(file)).get(raw)) broken(file, "cannot be read");
    // simdjson needs padding after the input, so the rewritten text goes into a padded_string
    // again.
    const simdjson::padded_string json(support::replace_lone_surrogates(std::string_view(raw)));
    simdjson::dom::element root;
    if (parser.parse(json).get(root)) broken(file, "is not JSON");
    return root;
}

std::string text(simdjson::dom::object object, const char* key, const char* file) {
    std::string_view value;
    // A missing key and a value that is not a string both end here, with the key as the message,
    // such as "urltestdata.json: href".
    if (object[key].get_string().get(value)) broken(file, key);
    return std::string(value);
}

} // namespace

std::vector<UrlCase> load_url_cases() {
    const char* file = "urltestdata.json";
    simdjson::dom::parser parser;
    std::vector<UrlCase> cases;
    std::size_t index = 0;
    for (simdjson::dom::element item : load(parser, file).get_array()) {
        // Counted before the skip below, so an index is the entry's position in the array,
        // comments included.
        ++index;
        simdjson::dom::object object;
        if (item.get_object().get(object)) continue; // a comment
        UrlCase c;
        c.index = index;
        c.input = text(object, "input", file);
        // An absent or null base leaves the optional empty, and the input is then parsed without a
        // base.
        if (std::string_view base; !object["base"].get_string().get(base))
            c.base = std::string(base);
        bool failure = false;
        // Only a true "failure" counts; if it is absent or false, the getters are required.
        if (!object["failure"].get_bool().get(failure) && failure) {
            c.failure = true;
        } else {
            c.href = text(object, "href", file);
            c.protocol = text(object, "protocol", file);
            c.username = text(object, "username", file);
            c.password = text(object, "password", file);
            c.host = text(object, "host", file);
            c.hostname = text(object, "hostname", file);
            c.port = text(object, "port", file);
            c.pathname = text(object, "pathname", file);
            c.search = text(object, "search", file);
            c.hash = text(object, "hash", file);
            // Origin is optional in the data; has_origin tells the test whether to compare it.
            if (std::string_view origin; !object["origin"].get_string().get(origin)) {
                c.origin = std::string(origin);
                c.has_origin = true;
            }
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

std::vector<SetterCase> load_setter_cases() {
    const char* file = "setters_tests.json";
    simdjson::dom::parser parser;
    std::vector<SetterCase> cases;
    for (auto [attribute, list] : load(parser, file).get_object()) {
        if (attribute == "comment") continue;
        // Restarts for each attribute; SETTER_GAPS finds its entries by this attribute and index
        // pair.
        std::size_t index = 0;
        for (simdjson::dom::element item : list.get_array()) {
            simdjson::dom::object object;
            if (item.get_object().get(object)) broken(file, "holds a case that is no object");
            SetterCase c;
            c.index = ++index;
            c.attribute = std::string(attribute);
            c.href = text(object, "href", file);
            c.new_value = text(object, "new_value", file);
            simdjson::dom::object expected;
            if (object["expected"].get_object().get(expected)) broken(file, "expected");
            for (auto [getter, value] : expected) {
                std::string_view want;
                if (value.get_string().get(want)) broken(file, "expected value");
                c.expected.emplace_back(std::string(getter), std::string(want));
            }
            cases.push_back(std::move(c));
        }
    }
    return cases;
}

std::vector<HostCase> load_host_cases(const char* file) {
    simdjson::dom::parser parser;
    std::vector<HostCase> cases;
    std::size_t index = 0;
    for (simdjson::dom::element item : load(parser, file).get_array()) {
        ++index;
        simdjson::dom::object object;
        if (item.get_object().get(object)) continue;
        HostCase c;
        c.index = index;
        c.input = text(object, "input", file);
        // A null output leaves nullopt, which means the host must be rejected.
        if (std::string_view output; !object["output"].get_string().get(output))
            c.output = std::string(output);
        cases.push_back(std::move(c));
    }
    return cases;
}

std::vector<EncodingCase> load_encoding_cases() {
    const char* file = "percent-encoding.json";
    simdjson::dom::parser parser;
    std::vector<EncodingCase> cases;
    std::size_t index = 0;
    for (simdjson::dom::element item : load(parser, file).get_array()) {
        ++index;
        simdjson::dom::object object;
        if (item.get_object().get(object)) continue;
        std::string_view output;
        // An error from either lookup carries through the chain, so a row without a UTF-8 output
        // is skipped but still counted.
        if (object["output"]["utf-8"].get_string().get(output)) continue;
        cases.push_back({index, text(object, "input", file), std::string(output)});
    }
    return cases;
}

std::string case_name(std::size_t index, const std::string& input) {
    std::string name = std::string("n").append(std::to_string(index));
    std::string letters;
    for (char c : input) {
        // The cast matters because isalnum is undefined for negative char values, which UTF-8
        // bytes can be.
        if (std::isalnum(static_cast<unsigned char>(c))) letters.push_back(c);
        if (letters.size() == 24) break;
    }
    if (!letters.empty()) name += "_" + letters;
    return name;
}

} // namespace velmora::url::test
