// The web-platform-tests URL pattern cases, run against UrlPattern. Every case runs; the few that
// need regular-expression features the standard library's ECMAScript grammar lacks are listed
// below with the reason, and must still fail (a listed case that passes is reported, so the list
// cannot go stale).

#include "wpt_cases.h"

#include "urlpattern/url_pattern.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string_view>

namespace velmora::urlpattern::test {
namespace {

// Cases this implementation deliberately does not support, by their exact "pattern" and
// "inputs" members, with the reason.
struct Unsupported {
    // Both texts are compared with the minified JSON of a case, so they must be written without
    // optional spaces. An empty `inputs` stands for a case that has no such member.
    std::string_view pattern;
    std::string_view inputs;
    std::string_view reason;
};

constexpr std::string_view IDENTITY_ESCAPE = "Unicode mode rejects identity escapes of letters; "
                                             "std::regex's ECMAScript grammar accepts them";
constexpr std::string_view CLASS_SETS =
    "class set operations need the 'v' flag, which std::regex lacks";
constexpr std::string_view NAMED_GROUPS = "std::regex has no named groups";

// The raw strings use the delimiter p because the JSON itself contains a parenthesis followed by a
// quote, which would end a plain raw string. Backslashes stay doubled, as JSON writes them.
constexpr std::array UNSUPPORTED{
    Unsupported{R"p([{"pathname":"/(\\m)"}])p", "", IDENTITY_ESCAPE},
    Unsupported{R"p(["(\\H):"])p", "", IDENTITY_ESCAPE},
    Unsupported{R"p([{"pathname":"/([[a-z]--a])"}])p", R"p([{"pathname":"/z"}])p", CLASS_SETS},
    Unsupported{R"p([{"pathname":"/([\\d&&[0-1]])"}])p", R"p([{"pathname":"/0"}])p", CLASS_SETS},
    Unsupported{R"p([{"pathname":"/:foo((?<x>a))"}])p", R"p([{"pathname":"/a"}])p", NAMED_GROUPS},
    Unsupported{R"p([{"pathname":"/foo/(bar(?<x>baz))"}])p", R"p([{"pathname":"/foo/barbaz"}])p",
                NAMED_GROUPS},
};

// Both members must be equal, so another case with the same pattern but different inputs is not
// excused along with it.
const Unsupported* find_unsupported(const WptCase& c) {
    for (const Unsupported& u : UNSUPPORTED)
        if (u.pattern == c.pattern_json && u.inputs == c.inputs_json) return &u;
    return nullptr;
}

constexpr std::array<std::string_view, 8> component_names{
    "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash"};

// Any name not tested falls through to the hash, so callers must pass a name from component_names.
const std::string& pattern_component(const UrlPattern& p, std::string_view name) {
    if (name == "protocol") return p.protocol();
    if (name == "username") return p.username();
    if (name == "password") return p.password();
    if (name == "hostname") return p.hostname();
    if (name == "port") return p.port();
    if (name == "pathname") return p.pathname();
    if (name == "search") return p.search();
    return p.hash();
}

const ComponentResult& result_component(const MatchResult& r, std::string_view name) {
    if (name == "protocol") return r.protocol;
    if (name == "username") return r.username;
    if (name == "password") return r.password;
    if (name == "hostname") return r.hostname;
    if (name == "port") return r.port;
    if (name == "pathname") return r.pathname;
    if (name == "search") return r.search;
    return r.hash;
}

// Gives null both when the index is past the end and when the argument has another type, so
// callers can test position and type at once.
template <class T> const T* get(const std::vector<Arg>& args, std::size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

// The constructor call the arguments stand for; a shape the JavaScript interface would reject
// (such as an options record before a base URL) is an error here too.
Result<UrlPattern> construct(const std::vector<Arg>& args) {
    if (args.empty()) return UrlPattern::create(Init{});
    // Options may follow the input directly or come after a base URL. For a string, options and
    // then a string, `base` is null and `options` is found at index 1, so `used` is 2 while there
    // are 3 arguments, and the call is refused.
    const auto* base = get<std::string>(args, 1);
    const auto* options = get<Options>(args, base ? 2 : 1);
    const std::size_t used = 1 + (base ? 1 : 0) + (options ? 1 : 0);
    if (used != args.size()) return fail("arguments the interface does not take");
    // The view borrows from `args`, which outlives the create call below.
    std::optional<std::string_view> base_url;
    if (base) base_url = *base;
    const Options opts = options ? *options : Options{};
    if (const auto* s = get<std::string>(args, 0)) return UrlPattern::create(*s, base_url, opts);
    // A base URL beside an init record is passed on deliberately, so that UrlPattern's own
    // rejection is what gets tested.
    if (const auto* init = get<Init>(args, 0)) return UrlPattern::create(*init, base_url, opts);
    return fail("arguments the interface does not take");
}

Result<std::optional<MatchResult>> run_exec(const UrlPattern& p, const std::vector<Arg>& args) {
    if (args.empty()) return p.exec(Init{});
    std::optional<std::string_view> base_url;
    if (const auto* base = get<std::string>(args, 1)) base_url = *base;
    // exec takes no options: two arguments are allowed when the second is a base URL, otherwise
    // one. An input followed by any record therefore fails here.
    if (args.size() > (base_url ? 2u : 1u)) return fail("arguments the interface does not take");
    if (const auto* s = get<std::string>(args, 0)) return p.exec(*s, base_url);
    if (const auto* init = get<Init>(args, 0)) return p.exec(*init, base_url);
    return fail("arguments the interface does not take");
}

// Picks the overload as run_exec does, but through test(), so that run_case can hold both entry
// points to the same expectation.
Result<bool> run_test(const UrlPattern& p, const std::vector<Arg>& args) {
    if (args.empty()) return p.test(Init{});
    std::optional<std::string_view> base_url;
    if (const auto* base = get<std::string>(args, 1)) base_url = *base;
    if (const auto* s = get<std::string>(args, 0)) return p.test(*s, base_url);
    if (const auto* init = get<Init>(args, 0)) return p.test(*init, base_url);
    return fail("arguments the interface does not take");
}

// An unmatched group prints as undefined without quotes, which keeps it distinct from an empty
// string, printed as "".
std::string show(const std::optional<std::string>& v) {
    return v ? "\"" + *v + "\"" : "undefined";
}

bool listed_empty(const WptCase& c, std::string_view name) {
    for (const auto& e : c.exactly_empty)
        if (e == name) return true;
    return false;
}

// Runs one case; returns what differs from the data, empty when the case passes.
std::vector<std::string> run_case(const WptCase& c) {
    // Differences are collected and not asserted on the spot, because the caller must know whether
    // a case failed before it can decide between a failure and a skip.
    std::vector<std::string> problems;
    auto pattern = construct(c.pattern);
    // A case that expects a constructor error ends here either way, since there is no pattern to
    // match with.
    if (c.constructor_error) {
        if (pattern) problems.push_back("constructor succeeded, expected an error");
        return problems;
    }
    if (!pattern) {
        problems.push_back("constructor failed: " + pattern.error());
        return problems;
    }
    for (std::string_view name : component_names) {
        // An explicit pattern string takes precedence, then the exactly-empty list. A component
        // named in neither is left unchecked.
        std::optional<std::string> want;
        if (auto it = c.expected_obj.find(std::string(name)); it != c.expected_obj.end())
            want = it->second;
        else if (listed_empty(c, name))
            want = "";
        if (want && pattern_component(*pattern, name) != *want)
            problems.push_back(std::string(name) + " pattern is \"" +
                               pattern_component(*pattern, name) + "\", expected \"" + *want +
                               "\"");
    }
    if (!c.has_expected_match) return problems;

    auto tested = run_test(*pattern, c.inputs);
    auto executed = run_exec(*pattern, c.inputs);
    if (c.match_error) {
        if (tested) problems.push_back("test() succeeded, expected an error");
        if (executed) problems.push_back("exec() succeeded, expected an error");
        return problems;
    }
    if (!tested || !executed) {
        // At least one call failed: if test() succeeded, the message has to come from exec().
        problems.push_back("matching failed: " + (tested ? executed.error() : tested.error()));
        return problems;
    }
    // A null expectation means test() must return false; any other expectation reaching this point
    // means true.
    if (*tested != !c.match_null)
        problems.push_back(std::string("test() returned ") + (*tested ? "true" : "false"));
    if (c.match_null) {
        if (executed->has_value()) problems.push_back("exec() matched, expected no match");
        return problems;
    }
    if (!executed->has_value()) {
        problems.push_back("exec() did not match");
        return problems;
    }
    // The first star unwraps the Result and the second the optional; the returns above guarantee
    // that both hold a value.
    const MatchResult& result = **executed;
    // exec() hands back what it was given; a call without arguments is given an empty record.
    std::vector<Arg> want_inputs = c.expected_inputs.value_or(c.inputs);
    if (want_inputs.empty()) want_inputs.push_back(Init{});
    bool same_inputs = result.inputs.size() == want_inputs.size();
    // The size comparison seeds the flag, so the loop never indexes past the shorter list, and it
    // stops at the first difference. An options record among the wanted inputs counts as a
    // difference, since a result can hold only strings and init records.
    for (std::size_t i = 0; same_inputs && i < want_inputs.size(); ++i) {
        if (const auto* s = std::get_if<std::string>(&want_inputs[i]))
            same_inputs = result.inputs[i] == std::variant<std::string, Init>(*s);
        else if (const auto* init = std::get_if<Init>(&want_inputs[i]))
            same_inputs = result.inputs[i] == std::variant<std::string, Init>(*init);
        else
            same_inputs = false;
    }
    if (!same_inputs) problems.push_back("exec() does not hand back its arguments as inputs");
    for (std::string_view name : component_names) {
        // A component the data does not mention is expected to be a bare wildcard that met empty
        // input: input "" and one group "0" holding "". If it is listed as exactly empty, its
        // pattern has no wildcard, so the groups are cleared. An entry in the data replaces input
        // and groups together.
        ExpectedComponent want{"", {{"0", ""}}};
        if (auto it = c.expected_match.find(std::string(name)); it != c.expected_match.end())
            want = it->second;
        else if (listed_empty(c, name))
            want.groups.clear();
        const ComponentResult& got = result_component(result, name);
        if (got.input != want.input)
            problems.push_back(std::string(name) + " input is \"" + got.input + "\", expected \"" +
                               want.input + "\"");
        // Copying into a map drops the order, because the data gives groups as a JSON object;
        // names and values are compared, order is not.
        std::map<std::string, std::optional<std::string>> groups;
        for (const Group& g : got.groups)
            groups[g.name] = g.value;
        if (groups != want.groups) {
            std::ostringstream o;
            o << name << " groups are {";
            for (const auto& [k, v] : groups)
                o << k << ": " << show(v) << ", ";
            o << "}, expected {";
            for (const auto& [k, v] : want.groups)
                o << k << ": " << show(v) << ", ";
            o << "}";
            problems.push_back(o.str());
        }
    }
    return problems;
}

class WptUrlPattern : public ::testing::TestWithParam<WptCase> {};

TEST_P(WptUrlPattern, MatchesTheData) {
    const WptCase& c = GetParam();
    const std::vector<std::string> problems = run_case(c);
    // Looked up only after the case has run, so a listed case is still exercised. If it fails as
    // foreseen it is reported as skipped with its reason; if it passes, the expectation below
    // fails and asks for the entry to be removed.
    if (const Unsupported* listed = find_unsupported(c)) {
        EXPECT_FALSE(problems.empty())
            << "listed as unsupported (" << listed->reason << ") but passes: " << c.pattern_json;
        if (!problems.empty()) GTEST_SKIP() << listed->reason;
        return;
    }
    for (const auto& p : problems)
        ADD_FAILURE() << c.pattern_json << ": " << p;
}

// The index comes first, so it survives the cut to 60 characters and keeps names unique even when
// long patterns start alike. With index 0, [{"pathname":"/foo"}] becomes case0_pathnamefoo.
std::string case_name(const ::testing::TestParamInfo<WptCase>& info) {
    std::string name = "case" + std::to_string(info.param.index) + "_";
    // GoogleTest does not accept punctuation in parameter names, so only ASCII letters and digits
    // are kept; explicit ranges keep this independent of the locale.
    for (char ch : info.param.pattern_json)
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
            name += ch;
    return name.substr(0, 60);
}

INSTANTIATE_TEST_SUITE_P(Data, WptUrlPattern, ::testing::ValuesIn(load_wpt_cases()), case_name);

} // namespace
} // namespace velmora::urlpattern::test
