/*
 * Reads the conformance JSON and turns each object entry of its top-level array into a WptCase
 * that owns its strings. load_wpt_cases parses the document and walks the entries, while the
 * helpers check types and copy text out of the parser's memory. Argument lists go through
 * read_args, since the meaning of a record depends on its position. Members that may be absent
 * leave the defaults of WptCase in place, but data of an unexpected shape throws, so a misread
 * file cannot pass as a shorter list of cases.
 */
#include "wpt_cases.h"

#include "../support/wpt_json.h"

#include <simdjson.h>

#include <stdexcept>

namespace velmora::urlpattern::test {

namespace {

using simdjson::dom::element;

// By value: ranging over a member of a temporary result would dangle.
simdjson::dom::array array_of(element e) {
    simdjson::dom::array a;
    // get returns an error code that converts to true on failure, here when the element is not an
    // array.
    if (e.get(a)) throw std::runtime_error("expected an array");
    return a;
}
simdjson::dom::object object_of(element e) {
    simdjson::dom::object o;
    if (e.get(o)) throw std::runtime_error("expected an object");
    return o;
}

// Copies the characters, because the view points into the parser's buffers. value() throws
// simdjson_error when the element is not a string.
std::string text(element e) {
    return std::string(std::string_view(e.get_string().value()));
}

// The first argument is the input: a record there is an init record, whatever it holds.
Arg read_arg(element e, bool first) {
    if (e.is_string()) return text(e);
    simdjson::dom::object object = object_of(e);
    // Position decides here: {"ignoreCase": true} as a second argument becomes Options, but as the
    // first it becomes an Init with nothing set. A later record without that key is still read as
    // an Init.
    if (!first && object["ignoreCase"].error() == simdjson::SUCCESS)
        return Options{.ignore_case = object["ignoreCase"].get_bool().value()};
    Init init;
    for (auto [key, value] : object) {
        if (key == "ignoreCase") continue; // not a member of the init record
        const std::string v = text(value);
        // An unrecognised key throws at the end of this chain, because dropping it would quietly
        // test something other than what the data says.
        if (key == "protocol")
            init.protocol = v;
        else if (key == "username")
            init.username = v;
        else if (key == "password")
            init.password = v;
        else if (key == "hostname")
            init.hostname = v;
        else if (key == "port")
            init.port = v;
        else if (key == "pathname")
            init.pathname = v;
        else if (key == "search")
            init.search = v;
        else if (key == "hash")
            init.hash = v;
        else if (key == "baseURL")
            init.base_url = v;
        else
            throw std::runtime_error("unknown init member " + std::string(key));
    }
    return init;
}

std::vector<Arg> read_args(element e) {
    std::vector<Arg> out;
    // `out` is still empty when the first argument is read, so only that one is treated as the
    // input.
    for (element a : array_of(e))
        out.push_back(read_arg(a, out.empty()));
    return out;
}

} // namespace

void PrintTo(const WptCase& c, std::ostream* os) {
    *os << c.pattern_json << " " << c.inputs_json;
}

std::vector<WptCase> load_wpt_cases() {
    static simdjson::dom::parser parser;
    constexpr const char* file = VELMORA_WPT_DIR "/urlpatterntestdata.json";
    simdjson::padded_string raw;
    if (simdjson::padded_string::load(file).get(raw))
        throw std::runtime_error(std::string(file) + " cannot be read");
    // simdjson rejects a string containing an unpaired surrogate escape, and one such string would
    // fail the whole document, so the text is rewritten before parsing.
    static const simdjson::padded_string json(
        support::replace_lone_surrogates(std::string_view(raw)));
    element root;
    if (auto error = parser.parse(json).get(root))
        throw std::runtime_error(std::string(file) + ": " + simdjson::error_message(error));
    std::vector<WptCase> cases;
    std::size_t index = 0;
    for (element entry : array_of(root)) {
        // Entries that are not objects are skipped before the index advances, so indexes number
        // the cases without gaps.
        if (!entry.is_object()) continue;
        WptCase c;
        c.index = index++;
        // Minified text has no optional whitespace, which lets a case be identified by plain
        // string comparison whatever the file's layout.
        c.pattern_json = simdjson::minify(entry["pattern"]);
        c.pattern = read_args(entry["pattern"].value());
        // get reports an error when the key is missing; inputs_json then stays "" and inputs stays
        // empty, which means a call without arguments.
        if (element inputs; !entry["inputs"].get(inputs)) {
            c.inputs_json = simdjson::minify(inputs);
            c.inputs = read_args(inputs);
        }
        if (element empty; !entry["exactly_empty_components"].get(empty))
            for (element name : array_of(empty))
                c.exactly_empty.push_back(text(name));
        // A string here stands for an expected constructor failure; its wording is not checked.
        if (element obj; !entry["expected_obj"].get(obj)) {
            if (obj.is_string())
                c.constructor_error = true;
            else
                for (auto [key, value] : object_of(obj))
                    c.expected_obj[std::string(key)] = text(value);
        }
        if (element match; !entry["expected_match"].get(match)) {
            // Set for null too, so that "expected no match" differs from "no expectation given".
            c.has_expected_match = true;
            if (match.is_null()) {
                c.match_null = true;
            } else if (match.is_string()) {
                c.match_error = true;
            } else {
                for (auto [key, value] : object_of(match)) {
                    // "inputs" sits beside the components but holds an argument list, so it must
                    // be taken out before the component code looks for "input" and "groups" in it.
                    if (key == "inputs") {
                        c.expected_inputs = read_args(value);
                        continue;
                    }
                    ExpectedComponent component;
                    component.input = text(value["input"].value());
                    for (auto [name, group] : object_of(value["groups"]))
                        component.groups[std::string(name)] =
                            group.is_null() ? std::nullopt
                                            : std::optional<std::string>(text(group));
                    c.expected_match[std::string(key)] = std::move(component);
                }
            }
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

} // namespace velmora::urlpattern::test
