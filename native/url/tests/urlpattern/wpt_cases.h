#pragma once
// The web-platform-tests URL pattern data (urlpatterntestdata.json), read into plain records.

#include "urlpattern/url_pattern.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace velmora::urlpattern::test {

// One argument of a constructor or exec call as the data writes it: a string, an init record,
// or an options record ({"ignoreCase": ...}).
using Arg = std::variant<std::string, Init, Options>;

struct ExpectedComponent {
    std::string input;
    std::map<std::string, std::optional<std::string>> groups; // nullopt: the group did not match
};

struct WptCase {
    std::size_t index = 0;
    std::string pattern_json; // the "pattern" member as written, to name the case
    std::string inputs_json;  // the "inputs" member as written, "" when there is none
    std::vector<Arg> pattern;
    std::vector<Arg> inputs;
    bool constructor_error = false;                  // "expected_obj": "error"
    std::map<std::string, std::string> expected_obj; // component -> pattern string
    bool has_expected_match = false;
    bool match_error = false;                                // "expected_match": "error"
    bool match_null = false;                                 // "expected_match": null
    std::map<std::string, ExpectedComponent> expected_match; // component -> result
    std::optional<std::vector<Arg>> expected_inputs;         // "expected_match.inputs"
    std::vector<std::string> exactly_empty;
};

std::vector<WptCase> load_wpt_cases();

// How GoogleTest shows a case: its pattern and inputs as the data writes them.
void PrintTo(const WptCase& c, std::ostream* os);

} // namespace velmora::urlpattern::test
