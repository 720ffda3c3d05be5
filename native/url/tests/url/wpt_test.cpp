// Conformance with the web-platform-tests URL data: every case of urltestdata.json,
// setters_tests.json and toascii.json, the IDNA cases of IdnaTestV2.json and the UTF-8 rows of
// percent-encoding.json.
// Every case of urltestdata.json must pass; host cases may only be skipped for the Unicode
// versions listed below.

#include "url/url.h"
#include "wpt_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::url {

namespace test {
// Readable parameters in test failures.
void PrintTo(const UrlCase& c, std::ostream* out) {
    *out << "input \"" << c.input << "\"";
}
void PrintTo(const HostCase& c, std::ostream* out) {
    *out << "host \"" << c.input << "\"";
}
void PrintTo(const EncodingCase& c, std::ostream* out) {
    *out << "text \"" << c.input << "\"";
}
void PrintTo(const SetterCase& c, std::ostream* out) {
    *out << c.attribute << " of \"" << c.href << "\" set to \"" << c.new_value << "\"";
}
} // namespace test

namespace {

using test::EncodingCase;
using test::HostCase;
using test::SetterCase;
using test::UrlCase;

// Hosts whose processing changed after Unicode 15.0, the version of this platform's ICU 72:
// a case with a valid expected host that holds one of these code points needs the newer
// UTS #46 mapping table. Each such case must still fail here; once one passes, its entry is
// to be narrowed or removed.
struct UnicodeGap {
    char32_t first, last;
    std::string_view reason;
};
constexpr UnicodeGap UNICODE_GAPS[] = {
    {0x04C0, 0x04C0, "U+04C0 palochka maps to U+04CF since Unicode 16 (disallowed before)"},
    {0x10A0, 0x10C5,
     "Georgian capital letters map to lower case since Unicode 16 (disallowed before)"},
    {0x10C7, 0x10C7, "Georgian capital letter yn maps to lower case since Unicode 16"},
    {0x10CD, 0x10CD, "Georgian capital letter aen maps to lower case since Unicode 16"},
    {0x115F, 0x1160, "Hangul fillers are ignored since Unicode 16 (disallowed before)"},
    {0x17B4, 0x17B5, "Khmer inherent vowels are ignored since Unicode 16 (disallowed before)"},
    {0x180E, 0x180E, "U+180E Mongolian vowel separator is ignored since Unicode 16"},
    {0x1E9E, 0x1E9E, "U+1E9E capital sharp s maps to U+00DF since Unicode 16 (to \"ss\" before)"},
    {0x206A, 0x206F, "deprecated format characters are ignored since Unicode 16"},
    {0x2132, 0x2132, "U+2132 turned capital F maps to U+214E since Unicode 16"},
    {0x2183, 0x2183, "U+2183 reversed capital C maps to U+2184 since Unicode 16"},
    {0x3164, 0x3164, "Hangul filler is ignored since Unicode 16"},
    {0xFFA0, 0xFFA0, "halfwidth Hangul filler is ignored since Unicode 16"},
    {0x1D173, 0x1D17A, "musical formatting symbols are ignored since Unicode 16"},
    {0x2F868, 0x2F868, "compatibility ideograph with the mapping corrected in Unicode 16"},
    {0x2F874, 0x2F874, "compatibility ideograph with the mapping corrected in Unicode 16"},
    {0x2F91F, 0x2F91F, "compatibility ideograph with the mapping corrected in Unicode 16"},
    {0x2F95F, 0x2F95F, "compatibility ideograph with the mapping corrected in Unicode 16"},
    {0x2F9BF, 0x2F9BF, "compatibility ideograph with the mapping corrected in Unicode 16"},
    {0x323B0, 0x3347F, "CJK Unified Ideographs Extension J, assigned in Unicode 17"},
};

std::vector<char32_t> code_points(std::string_view utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// The reason a case cannot pass on this platform, or nullptr.
const UnicodeGap* unicode_gap(std::string_view input, bool expects_host) {
    if (!expects_host) return nullptr;
    for (char32_t cp : code_points(input))
        for (const auto& gap : UNICODE_GAPS)
            if (cp >= gap.first && cp <= gap.last) return &gap;
    return nullptr;
}

// Compares a parse against the expected getters; an empty result means they all agree.
std::string mismatch(const UrlCase& c) {
    std::optional<Url> base;
    if (c.base) {
        auto parsed = parse(*c.base);
        if (!parsed) return c.failure ? std::string() : "base failed: " + parsed.error();
        base = std::move(*parsed);
    }
    auto url = parse(c.input, base ? &*base : nullptr);
    if (c.failure) return url ? "parsed to " + url->href() + " but must fail" : std::string();
    if (!url) return "failed: " + url.error();
    std::string out;
    auto check = [&out](const char* what, const std::string& got, const std::string& want) {
        if (got != want)
            out += std::string(what) + ": got \"" + got + "\", want \"" + want + "\"; ";
    };
    check("href", url->href(), c.href);
    check("protocol", url->protocol(), c.protocol);
    check("username", url->username, c.username);
    check("password", url->password, c.password);
    check("host", url->host_text(), c.host);
    check("hostname", url->hostname(), c.hostname);
    check("port", url->port_text(), c.port);
    check("pathname", url->pathname(), c.pathname);
    check("search", url->search(), c.search);
    check("hash", url->hash(), c.hash);
    if (c.has_origin) check("origin", url->origin().serialize(), c.origin);
    // The href must reparse to the same URL.
    if (auto again = parse(url->href()); !again || again->href() != url->href())
        out += "href does not reparse to itself; ";
    return out;
}

class UrlTestData : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlTestData, MatchesExpectedGetters) {
    const UrlCase& c = GetParam();
    EXPECT_EQ(mismatch(c), "") << "input \"" << c.input << "\" base \"" << c.base.value_or("(none)")
                               << "\"";
}

INSTANTIATE_TEST_SUITE_P(Wpt, UrlTestData, testing::ValuesIn(test::load_url_cases()),
                         [](const testing::TestParamInfo<UrlCase>& info) {
                             return test::case_name(info.param.index, info.param.input);
                         });

// setters_tests.json: each setter of the URL API on a parsed URL, then the getters the case
// names. Every case must pass but those listed here, which must still fail.
struct SetterGap {
    std::string_view attribute;
    std::size_t index;
    std::string_view reason;
};
constexpr SetterGap SETTER_GAPS[] = {
    {"pathname", 10,
     "this copy of the data predates \"^\" joining the path percent-encode set; "
     "urltestdata.json expects %5E in a path, as the parser writes it"},
};

const SetterGap* setter_gap(const SetterCase& c) {
    for (const auto& gap : SETTER_GAPS)
        if (gap.attribute == c.attribute && gap.index == c.index) return &gap;
    return nullptr;
}

void set(Url& url, const std::string& attribute, std::string_view value) {
    if (attribute == "protocol") return url.set_protocol(value);
    if (attribute == "username") return url.set_username(value);
    if (attribute == "password") return url.set_password(value);
    if (attribute == "host") return url.set_host(value);
    if (attribute == "hostname") return url.set_hostname(value);
    if (attribute == "port") return url.set_port(value);
    if (attribute == "pathname") return url.set_pathname(value);
    if (attribute == "search") return url.set_search(value);
    if (attribute == "hash") return url.set_hash(value);
    ADD_FAILURE() << "no setter for " << attribute;
}

std::string getter(const Url& url, const std::string& name) {
    if (name == "href") return url.href();
    if (name == "protocol") return url.protocol();
    if (name == "username") return url.username;
    if (name == "password") return url.password;
    if (name == "host") return url.host_text();
    if (name == "hostname") return url.hostname();
    if (name == "port") return url.port_text();
    if (name == "pathname") return url.pathname();
    if (name == "search") return url.search();
    if (name == "hash") return url.hash();
    ADD_FAILURE() << "no getter for " << name;
    return {};
}

class Setters : public testing::TestWithParam<SetterCase> {};

TEST_P(Setters, ChangeTheUrlAsTheSetterDoes) {
    const SetterCase& c = GetParam();
    auto url = parse(c.href);
    ASSERT_TRUE(url) << c.href << ": " << url.error();
    set(*url, c.attribute, c.new_value);
    std::string differences;
    for (const auto& [name, want] : c.expected)
        if (const auto got = getter(*url, name); got != want)
            differences += name + ": got \"" + got + "\", want \"" + want + "\"; ";
    if (const SetterGap* gap = setter_gap(c)) {
        EXPECT_NE(differences, "") << "listed as a known gap but passes now";
        GTEST_SKIP() << gap->reason;
    }
    EXPECT_EQ(differences, "");
    // The URL the setter leaves must reparse to itself.
    auto again = parse(url->href());
    ASSERT_TRUE(again) << url->href() << ": " << again.error();
    EXPECT_EQ(again->href(), url->href());
}

INSTANTIATE_TEST_SUITE_P(Wpt, Setters, testing::ValuesIn(test::load_setter_cases()),
                         [](const testing::TestParamInfo<SetterCase>& info) {
                             return info.param.attribute + "_" +
                                    test::case_name(info.param.index, info.param.new_value);
                         });

// toascii.json: the host as part of an https URL, and as the new value of the hostname.
class ToAscii : public testing::TestWithParam<HostCase> {};

std::string host_problem(const HostCase& c) {
    auto url = parse("https://" + c.input + "/x");
    if (!c.output) return url ? "parsed to " + url->href() + " but must fail" : std::string();
    if (!url) return "failed: " + url.error();
    std::string out;
    if (url->host_text() != *c.output) out += "host " + url->host_text() + "; ";
    if (url->hostname() != *c.output) out += "hostname " + url->hostname() + "; ";
    if (url->href() != "https://" + *c.output + "/x") out += "href " + url->href() + "; ";
    return out;
}

std::string hostname_setter_problem(const HostCase& c) {
    auto url = parse("https://x/x");
    if (!url) return "base failed";
    const auto status = basic_parse(c.input, *url, State::Hostname);
    std::string out;
    if (status.has_value() != c.output.has_value())
        out += status ? "succeeded; " : "failed: " + status.error() + "; ";
    if (url->hostname() != c.output.value_or("x")) out += "hostname " + url->hostname() + "; ";
    return out;
}

void expect_no_problem(const HostCase& c, const std::string& problem) {
    if (const UnicodeGap* gap = unicode_gap(c.input, c.output.has_value())) {
        EXPECT_FALSE(problem.empty()) << "listed as a known gap but passes now: " << c.input;
        GTEST_SKIP() << gap->reason;
    }
    EXPECT_EQ(problem, "") << "host \"" << c.input << "\" want " << c.output.value_or("failure");
}

TEST_P(ToAscii, ParsesAsHostOfSpecialUrl) {
    expect_no_problem(GetParam(), host_problem(GetParam()));
}

TEST_P(ToAscii, SetsHostnameOrLeavesItAlone) {
    expect_no_problem(GetParam(), hostname_setter_problem(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Wpt, ToAscii, testing::ValuesIn(test::load_host_cases("toascii.json")),
                         [](const testing::TestParamInfo<HostCase>& info) {
                             return test::case_name(info.param.index, info.param.input);
                         });

// IdnaTestV2.json: UTS #46 as the URL parser applies it to the host of an https URL.
class IdnaTestV2 : public testing::TestWithParam<HostCase> {};

TEST_P(IdnaTestV2, ProcessesHostAsUts46) {
    expect_no_problem(GetParam(), host_problem(GetParam()));
}

std::vector<HostCase> idna_cases() {
    auto cases = test::load_host_cases("IdnaTestV2.json");
    // The empty input cannot be a host of a URL.
    std::erase_if(cases, [](const HostCase& c) { return c.input.empty(); });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Wpt, IdnaTestV2, testing::ValuesIn(idna_cases()),
                         [](const testing::TestParamInfo<HostCase>& info) {
                             return test::case_name(info.param.index, info.param.input);
                         });

// percent-encoding.json: the UTF-8 output of each row, in a special URL's query and fragment.
// The rows' other outputs need the query encoded in legacy encodings (windows-1252, Shift_JIS,
// ...), which a URL parsed from UTF-8 input never uses, so they are not tested.
class PercentEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(PercentEncoding, EncodesQueryAndFragmentAsUtf8) {
    const EncodingCase& c = GetParam();
    auto url = parse("https://doesnotmatter.invalid/?" + c.input + "#" + c.input);
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(url->search(), "?" + c.output);
    EXPECT_EQ(url->hash(), "#" + c.output);
}

INSTANTIATE_TEST_SUITE_P(Wpt, PercentEncoding, testing::ValuesIn(test::load_encoding_cases()),
                         [](const testing::TestParamInfo<EncodingCase>& info) {
                             return test::case_name(info.param.index, info.param.input);
                         });

} // namespace
} // namespace velmora::url
