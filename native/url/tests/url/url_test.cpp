// The URL module's own behaviour beyond the conformance data: typed hosts, invalid UTF-8,
// origins and their equality, the state overrides, the href setter, strict domain checks and the
// encode sets.

#include "url/encoding.h"
#include "url/url.h"

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::url {
namespace {

// Cases print as their names in test output.
template <class Case>
requires std::same_as<decltype(Case::name), const char*>
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Hosts come back typed: the policy compares them as values, not as text.
struct HostCase {
    const char* name;
    const char* input;
    // Handed to parse_host as it is. When true, the text is not treated as a domain, so
    // "Store.TEST" keeps its capitals instead of being lower-cased.
    bool is_opaque;
    Host expected;
};

class ParseHost : public testing::TestWithParam<HostCase> {};

TEST_P(ParseHost, GivesTypedHost) {
    const auto& c = GetParam();
    auto host = parse_host(c.input, c.is_opaque);
    // ASSERT leaves the test on failure, which the next line needs: it dereferences the result.
    ASSERT_TRUE(host) << host.error();
    // The kind of host counts as well as its value, so an address that came back as a Domain with
    // the same text would fail here.
    EXPECT_EQ(*host, c.expected) << serialize_host(*host);
}

INSTANTIATE_TEST_SUITE_P(
    UrlParser, ParseHost,
    testing::Values(HostCase{"dotted_decimal", "127.0.0.1", false, Ipv4{0x7F000001}},
                    HostCase{"hex_and_short", "0x7f.1", false, Ipv4{0x7F000001}},
                    HostCase{"octal", "0177.0.0.01", false, Ipv4{0x7F000001}},
                    HostCase{"one_number", "4294967295", false, Ipv4{0xFFFFFFFF}},
                    HostCase{"trailing_dot", "10.0.0.1.", false, Ipv4{0x0A000001}},
                    HostCase{"ipv6_compressed", "[1::2]", false, Ipv6{{1, 0, 0, 0, 0, 0, 0, 2}}},
                    HostCase{"ipv6_with_ipv4", "[::ffff:10.0.0.1]", false,
                             Ipv6{{0, 0, 0, 0, 0, 0xFFFF, 0x0A00, 1}}},
                    HostCase{"domain_lower_cased", "Store.TEST", false, Domain{"store.test"}},
                    HostCase{"domain_percent_decoded", "st%6Fre.test", false, Domain{"store.test"}},
                    HostCase{"domain_unicode",
                             "b\xC3\xBC"
                             "cher.test",
                             false, Domain{"xn--bcher-kva.test"}},
                    HostCase{"opaque_keeps_case", "Store.TEST", true, OpaqueHost{"Store.TEST"}},
                    HostCase{"opaque_encodes_non_ascii", "\xC3\xBC", true, OpaqueHost{"%C3%BC"}},
                    HostCase{"opaque_empty", "", true, EmptyHost{}}),
    [](const auto& info) { return std::string(info.param.name); });

struct HostFailure {
    const char* name;
    const char* input;
};

class ParseHostFails : public testing::TestWithParam<HostFailure> {};

TEST_P(ParseHostFails, ReturnsFailure) {
    // Leaves out the second argument, so these inputs go through the domain and address rules
    // rather than the opaque ones.
    auto host = parse_host(GetParam().input);
    // The message is built only when the expectation fails, which is when there is a host to
    // dereference.
    EXPECT_FALSE(host) << serialize_host(*host);
    // EXPECT does not leave the test, so error() is read only once the result is known to hold
    // one.
    if (!host) {
        EXPECT_FALSE(host.error().empty());
    }
}

// 4294967296 is 2 to the power of 32, one too many. The leading zero in "08" announces octal,
// which has no digit 8. A last label that is a number, as in "a.0x", makes the whole host an IPv4
// address, and "a" is no number. Escapes are decoded before the check, so "a%20b" contains a
// forbidden space. A soft hyphen maps to nothing and leaves an empty host.
INSTANTIATE_TEST_SUITE_P(UrlParser, ParseHostFails,
                         testing::Values(HostFailure{"ipv4_above_32_bits", "4294967296"},
                                         HostFailure{"ipv4_five_parts", "1.2.3.4.5"},
                                         HostFailure{"ipv4_part_above_255", "1.256.0.0"},
                                         HostFailure{"ipv4_bad_octal", "08"},
                                         HostFailure{"number_label_not_ipv4", "a.0x"},
                                         HostFailure{"ipv6_unclosed", "[::1"},
                                         HostFailure{"ipv6_two_compressions", "[1::2::3]"},
                                         HostFailure{"ipv6_too_long", "[1:2:3:4:5:6:7:8:9]"},
                                         HostFailure{"forbidden_code_point", "a<b"},
                                         HostFailure{"percent_encoded_space", "a%20b"},
                                         HostFailure{"soft_hyphen_only", "\xC2\xAD"},
                                         HostFailure{"bidi_rule", "\xD9\x8A"
                                                                  "a"},
                                         HostFailure{"replacement_character", "\xEF\xBF\xBD.test"},
                                         HostFailure{"invalid_utf8", "st\xFFore.test"},
                                         HostFailure{"decodes_to_invalid_utf8", "st%C3ore.test"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Input is UTF-8; ill-formed bytes become U+FFFD (percent-encoded: %EF%BF%BD) as the
// Encoding Standard's decoder replaces them: one per maximal ill-formed subpart.
struct Utf8Case {
    const char* name;
    const char* input;
    const char* href;
};

class InvalidUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(InvalidUtf8, IsReplaced) {
    auto url = parse(GetParam().input);
    // Outside the host, bad bytes are no reason to fail, so the parse has to succeed before the
    // href is compared.
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(url->href(), GetParam().href);
}

// A macro, because adjacent string literals are joined by the compiler and a variable could not
// take part in that.
#define FFFD "%EF%BF%BD"
// E2 82 is the proper start of a three-byte character, so the two bytes share one replacement.
// After F0 the byte 80 is not allowed, so F0 is replaced alone and each 80 after it as well, four
// in all. ED A0 80 gives three for the same reason.
INSTANTIATE_TEST_SUITE_P(
    UrlParser, InvalidUtf8,
    testing::Values(Utf8Case{"lone_continuation", "https://x/\x80", "https://x/" FFFD},
                    Utf8Case{"truncated_sequence", "https://x/\xE2\x82", "https://x/" FFFD},
                    Utf8Case{"truncated_then_ascii",
                             "https://x/\xE2\x82"
                             "a",
                             "https://x/" FFFD "a"},
                    Utf8Case{"overlong", "https://x/\xC0\xAF", "https://x/" FFFD FFFD},
                    Utf8Case{"overlong_four_bytes", "https://x/\xF0\x80\x80\x80",
                             "https://x/" FFFD FFFD FFFD FFFD},
                    Utf8Case{"surrogate", "https://x/\xED\xA0\x80", "https://x/" FFFD FFFD FFFD},
                    Utf8Case{"above_unicode", "https://x/\xF4\x90\x80\x80",
                             "https://x/" FFFD FFFD FFFD FFFD},
                    Utf8Case{"in_query", "https://x/?\xFF", "https://x/?" FFFD},
                    Utf8Case{"in_fragment", "https://x/#\xFE", "https://x/#" FFFD},
                    Utf8Case{"in_opaque_path", "mailto:a\xFF", "mailto:a" FFFD},
                    Utf8Case{"valid_kept", "https://x/\xC3\xBC\xF0\x9F\x98\x80",
                             "https://x/%C3%BC%F0%9F%98%80"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef FFFD

// A replacement character is not allowed in a domain, so what is mended elsewhere is an error
// here. The raw byte and its escape end alike, because the host is percent-decoded first.
TEST(UrlParserInvalidUtf8, InHostFails) {
    EXPECT_FALSE(parse("https://st\xFFore.test/"));
    EXPECT_FALSE(parse("https://st%FFore.test/"));
}

struct OriginCase {
    const char* name;
    const char* url;
    // The serialised origin, which is "null" for an opaque one.
    const char* origin;
};

class UrlOrigin : public testing::TestWithParam<OriginCase> {};

TEST_P(UrlOrigin, Serializes) {
    auto url = parse(GetParam().url);
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(url->origin().serialize(), GetParam().origin);
}

// A blob URL takes the origin of the URL in its path, but only when that is http or https: an
// inner ftp or a second blob gives "null". Port 443 is the default for https and disappears, while
// 8080 on http stays.
INSTANTIATE_TEST_SUITE_P(
    UrlParser, UrlOrigin,
    testing::Values(
        OriginCase{"https_default_port", "https://Store.Test:443/p?q#f", "https://store.test"},
        OriginCase{"http_other_port", "http://store.test:8080/", "http://store.test:8080"},
        OriginCase{"credentials_dropped", "https://u:p@store.test/", "https://store.test"},
        OriginCase{"ipv6", "http://[::1]:81/", "http://[::1]:81"},
        OriginCase{"ws", "ws://store.test/socket", "ws://store.test"},
        OriginCase{"blob_of_https", "blob:https://store.test/7d3e", "https://store.test"},
        OriginCase{"blob_of_http_with_port", "blob:http://store.test:8080/7d3e",
                   "http://store.test:8080"},
        OriginCase{"blob_of_ftp", "blob:ftp://store.test/7d3e", "null"},
        OriginCase{"blob_of_blob", "blob:blob:https://store.test/7d3e", "null"},
        OriginCase{"blob_of_nothing", "blob:7d3e", "null"},
        OriginCase{"file", "file:///home/a", "null"},
        OriginCase{"data", "data:text/html,hi", "null"},
        OriginCase{"non_special", "velmora://localhost/index.html", "null"}),
    [](const auto& info) { return std::string(info.param.name); });

// Same origin, as the navigation policy asks it.
struct SameOriginCase {
    const char* name;
    const char* a;
    const char* b;
    bool same;
};

class SameOrigin : public testing::TestWithParam<SameOriginCase> {};

TEST_P(SameOrigin, ComparesTuples) {
    auto a = parse(GetParam().a);
    auto b = parse(GetParam().b);
    ASSERT_TRUE(a && b);
    // Asked in both directions, so an equality that treats its two sides differently cannot pass.
    EXPECT_EQ(a->origin() == b->origin(), GetParam().same);
    EXPECT_EQ(b->origin() == a->origin(), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    UrlParser, SameOrigin,
    testing::Values(
        SameOriginCase{"paths_differ", "https://store.test/a", "https://store.test/b?x#y", true},
        SameOriginCase{"explicit_default_port", "https://store.test:443/", "https://store.test/",
                       true},
        SameOriginCase{"case_of_host", "https://STORE.test/", "https://store.test/", true},
        SameOriginCase{"unicode_and_punycode",
                       "https://b\xC3\xBC"
                       "cher.test/",
                       "https://xn--bcher-kva.test/", true},
        SameOriginCase{"ipv4_forms", "http://0x7f.1/", "http://127.0.0.1/", true},
        SameOriginCase{"credentials", "https://u:p@store.test/", "https://store.test/", true},
        SameOriginCase{"blob_and_inner", "blob:https://store.test/1", "https://store.test/", true},
        SameOriginCase{"other_port", "https://store.test:444/", "https://store.test/", false},
        SameOriginCase{"other_scheme", "http://store.test/", "https://store.test/", false},
        SameOriginCase{"suffix_host", "https://store.test.evil.test/", "https://store.test/",
                       false},
        SameOriginCase{"subdomain", "https://a.store.test/", "https://store.test/", false},
        SameOriginCase{"ipv4_and_domain", "http://127.0.0.1/", "http://localhost/", false},
        SameOriginCase{"opaque_with_itself", "data:,x", "data:,x", false},
        SameOriginCase{"file_with_itself", "file:///a", "file:///a", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The state overrides, as the URL API's setters and URL patterns use them.
struct OverrideCase {
    const char* name;
    const char* url;
    const char* input;
    State state;
    // Tells whether the call succeeds, not whether the URL changes: moving from http to "foo:" is
    // ignored, yet reported as success.
    bool ok;
    const char* href; // after the call
};

class StateOverride : public testing::TestWithParam<OverrideCase> {};

TEST_P(StateOverride, ChangesUrlInPlace) {
    const auto& c = GetParam();
    auto url = parse(c.url);
    ASSERT_TRUE(url) << url.error();
    // Parses into the existing URL, starting at the given state, so the parts that state does not
    // reach keep their values.
    const auto status = basic_parse(c.input, *url, c.state);
    // The error text is read only when the status holds no value, as error() requires.
    EXPECT_EQ(status.has_value(), c.ok) << (status ? "" : status.error());
    EXPECT_EQ(url->href(), c.href);
}

// Changing http to https makes port 443 the default, so it is dropped. A port reads digits up to
// the first other character, so "81abc" sets 81, while "a" has no digit and fails, as does 65536,
// one above the limit. In a query override "#" does not start a fragment and is encoded as %23.
// For a file URL the host localhost turns into the empty host.
INSTANTIATE_TEST_SUITE_P(
    UrlParser, StateOverride,
    testing::Values(
        OverrideCase{"scheme_special_to_special", "http://x:443/", "https:", State::SchemeStart,
                     true, "https://x/"},
        OverrideCase{"scheme_special_to_other_kept", "http://x/", "foo:", State::SchemeStart, true,
                     "http://x/"},
        OverrideCase{"scheme_file_with_port_kept", "http://x:81/", "file:", State::SchemeStart,
                     true, "http://x:81/"},
        OverrideCase{"scheme_invalid", "http://x/", "h tp:", State::SchemeStart, false,
                     "http://x/"},
        OverrideCase{"scheme_needs_letter", "http://x/", "1http:", State::SchemeStart, false,
                     "http://x/"},
        OverrideCase{"host_with_port", "https://x/p", "store.test:8080", State::Host, true,
                     "https://store.test:8080/p"},
        OverrideCase{"host_default_port", "https://x/p", "store.test:443", State::Host, true,
                     "https://store.test/p"},
        OverrideCase{"hostname_with_port_fails", "https://x/p", "store.test:8080", State::Hostname,
                     false, "https://x/p"},
        OverrideCase{"hostname_stops_at_slash", "https://x/p", "store.test/q", State::Hostname,
                     true, "https://store.test/p"},
        OverrideCase{"hostname_empty_special", "https://x/p", "", State::Hostname, false,
                     "https://x/p"},
        OverrideCase{"hostname_empty_with_port", "foo://x:1/p", "", State::Hostname, false,
                     "foo://x:1/p"},
        OverrideCase{"hostname_file_localhost", "file://x/p", "localhost", State::Hostname, true,
                     "file:///p"},
        OverrideCase{"port", "https://x/", "8080", State::Port, true, "https://x:8080/"},
        OverrideCase{"port_default", "https://x:8080/", "443", State::Port, true, "https://x/"},
        OverrideCase{"port_stops_at_non_digit", "https://x/", "81abc", State::Port, true,
                     "https://x:81/"},
        OverrideCase{"port_out_of_range", "https://x/", "65536", State::Port, false, "https://x/"},
        OverrideCase{"port_empty", "https://x:81/", "", State::Port, false, "https://x:81/"},
        OverrideCase{"port_not_a_number", "https://x:81/", "a", State::Port, false,
                     "https://x:81/"},
        OverrideCase{"query_keeps_hash", "https://x/?", "a b#c", State::Query, true,
                     "https://x/?a%20b%23c"},
        OverrideCase{"fragment_encodes", "https://x/#", "a b`", State::Fragment, true,
                     "https://x/#a%20b%60"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlParserStateOverride, OpaquePathAppendsToOpaquePath) {
    auto url = parse("mailto:old");
    ASSERT_TRUE(url);
    // Removes "old" but keeps the path opaque: a string stands for an opaque path, a vector for a
    // list of segments. The override appends, so the old text would otherwise stay in front.
    url->path = std::string();
    // The control byte is encoded as %01, while "@" is kept in an opaque path.
    ASSERT_TRUE(basic_parse("sales@store.test\x01", *url, State::OpaquePath));
    EXPECT_EQ(url->href(), "mailto:sales@store.test%01");
}

// States that need a base URL or a parse in progress, and paths of the other kind, are refused
// as failures, leaving the URL as it was.
struct RefusedOverride {
    const char* name;
    const char* url;
    State state;
};

class RefusedStateOverride : public testing::TestWithParam<RefusedOverride> {};

TEST_P(RefusedStateOverride, FailsWithoutChange) {
    auto url = parse(GetParam().url);
    ASSERT_TRUE(url);
    const std::string before = url->href();
    // The input has a path, a query and a fragment, so a state that ran by mistake would be likely
    // to leave a trace in the href.
    EXPECT_FALSE(basic_parse("/a?b#c", *url, GetParam().state));
    EXPECT_EQ(url->href(), before);
}

// The opaque-path cases work in both directions: mailto:a refuses the states for hosts, ports and
// segments, and a URL with segments refuses OpaquePath.
INSTANTIATE_TEST_SUITE_P(
    UrlParser, RefusedStateOverride,
    testing::Values(RefusedOverride{"relative_needs_base", "https://x/", State::Relative},
                    RefusedOverride{"relative_slash_needs_base", "https://x/",
                                    State::RelativeSlash},
                    RefusedOverride{"special_relative_needs_base", "https://x/",
                                    State::SpecialRelativeOrAuthority},
                    RefusedOverride{"no_scheme", "https://x/", State::NoScheme},
                    RefusedOverride{"authority", "https://x/", State::Authority},
                    RefusedOverride{"file", "file:///a", State::File},
                    RefusedOverride{"path_start_on_opaque_path", "mailto:a", State::PathStart},
                    RefusedOverride{"host_on_opaque_path", "mailto:a", State::Host},
                    RefusedOverride{"hostname_on_opaque_path", "mailto:a", State::Hostname},
                    RefusedOverride{"port_on_opaque_path", "mailto:a", State::Port},
                    RefusedOverride{"opaque_path_on_segments", "https://x/a", State::OpaquePath}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlParserStateOverride, PathStartNormalisesOntoEmptyPath) {
    auto url = parse("https://x/old?q");
    ASSERT_TRUE(url);
    // The override adds to the segments already present, so "old" has to go first. An empty vector
    // keeps the path a list.
    url->path = std::vector<std::string>{};
    // "." adds nothing and ".." removes "b", which leaves "a" and "c d?e". The "?" does not end
    // the path under an override, so it becomes %3F and the URL's own query "q" survives.
    ASSERT_TRUE(basic_parse("/a/./b/../c d?e", *url, State::PathStart));
    EXPECT_EQ(url->href(), "https://x/a/c%20d%3Fe?q");
}

TEST(UrlParserStateOverride, PathStartOnHostlessNonSpecialUrlGivesEmptySegment) {
    auto url = parse("foo:/a");
    ASSERT_TRUE(url);
    url->path = std::vector<std::string>{};
    ASSERT_TRUE(basic_parse("", *url, State::PathStart));
    // Looks at the segments themselves: a URL without a host gets one empty segment even from
    // empty input, which is not the same as having no segments.
    EXPECT_EQ(std::get<std::vector<std::string>>(url->path), std::vector<std::string>{""});
}

// The href setter, which setters_tests.json leaves to urltestdata.json: a URL replaces the whole
// record (no part of the old one survives), anything else fails and changes nothing.
TEST(UrlSetters, HrefReplacesTheWholeUrlOrFailsWithoutChange) {
    auto url = parse("https://user:pw@store.test:8443/a?q#f");
    ASSERT_TRUE(url);
    ASSERT_TRUE(url->set_href("http://other.test/b"));
    EXPECT_EQ(url->href(), "http://other.test/b");
    // Read from the record as well as the href, so leftovers from the old URL cannot hide.
    EXPECT_EQ(url->username, "");
    EXPECT_FALSE(url->query);

    // The setter takes no base, so text without a scheme has nothing to resolve against. The next
    // input has a scheme but lacks the host that https requires.
    EXPECT_FALSE(url->set_href("no scheme"));
    EXPECT_FALSE(url->set_href("https://"));
    EXPECT_EQ(url->href(), "http://other.test/b");
}

// Domain to ASCII: the length and empty-label checks apply only when strict; hyphen rules never.
struct StrictCase {
    const char* name;
    // A std::string, unlike the texts in the other case structs, because the long names are put
    // together from repeated letters.
    std::string domain;
    bool lenient_ok;
    bool strict_ok;
};

class DomainToAscii : public testing::TestWithParam<StrictCase> {};

TEST_P(DomainToAscii, ChecksLengthsOnlyWhenStrict) {
    const auto& c = GetParam();
    EXPECT_EQ(domain_to_ascii(c.domain, false).has_value(), c.lenient_ok);
    EXPECT_EQ(domain_to_ascii(c.domain, true).has_value(), c.strict_ok);
}

// The strict limits are 63 bytes for a label and 253 for a name: 63 + 63 + 63 + 62 and three dots
// make 254. Length is measured after encoding, where "xn--", 60 letters and a hyphen already come
// to 65. The zero-width joiner is refused in both modes, because its context rule does not depend
// on strictness.
INSTANTIATE_TEST_SUITE_P(
    UrlParser, DomainToAscii,
    testing::Values(StrictCase{"plain", "store.test", true, true},
                    StrictCase{"empty_label", "a..test", true, false},
                    StrictCase{"label_of_64", std::string(64, 'a') + ".test", true, false},
                    StrictCase{"label_of_63", std::string(63, 'a') + ".test", true, true},
                    StrictCase{"name_of_254",
                               std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                   std::string(63, 'c') + "." + std::string(62, 'd'),
                               true, false},
                    StrictCase{"leading_hyphen", "-a.test", true, true},
                    StrictCase{"hyphens_3_4", "ab--c.test", true, true},
                    StrictCase{"unicode_label_of_64", std::string(60, 'a') + "\xC3\xBC.test", true,
                               false},
                    StrictCase{"joiner_without_context",
                               "a\xE2\x80\x8D"
                               "b.test",
                               false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlParserDomainToAscii, MapsUnicode) {
    // Case folding and Punycode work label by label, so "Test" is only lower-cased while the first
    // label gets the xn-- form.
    EXPECT_EQ(domain_to_ascii("B\xC3\xBC"
                              "cher.Test"),
              "xn--bcher-kva.test");
    EXPECT_EQ(domain_to_ascii("fa\xC3\x9F.de"), "xn--fa-hia.de"); // nontransitional: ß stays
}

TEST(UrlParserDomainToAscii, OutputLongerThanInput) {
    std::string domain, expected;
    for (int i = 0; i < 100; ++i) {
        domain += "\xC3\xBC."; // 3 bytes become 8
        expected += "xn--tda.";
    }
    // The 300 bytes of labels grow to 800, so an output buffer sized from the input would be too
    // small. The name is far above 253 bytes and passes because the call leaves out the strict
    // flag.
    EXPECT_EQ(domain_to_ascii(domain + "test"), expected + "test");
}

// Relative references against a store page.
struct RelativeCase {
    const char* name;
    const char* input;
    const char* href;
};

class Relative : public testing::TestWithParam<RelativeCase> {};

TEST_P(Relative, ResolvesAgainstStorePage) {
    auto base = parse("https://store.test/products/screen-x1?variant=2#specs");
    ASSERT_TRUE(base);
    // A reference without a scheme needs this base. An absolute URL, such as the mailto case,
    // ignores it.
    auto url = parse(GetParam().input, &*base);
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(url->href(), GetParam().href);
}

// A relative path replaces the last segment, and surplus ".." parts stop at the root. The escaped
// %2e%2E counts as "..". Empty input keeps path and query but drops the fragment. "https:cart"
// repeats the base's scheme and is therefore resolved as a relative path. With a special scheme
// backslashes act as slashes, so the escaped literal \\cdn.test\a names a new host.
INSTANTIATE_TEST_SUITE_P(
    UrlParser, Relative,
    testing::Values(
        RelativeCase{"sibling", "screen-x2", "https://store.test/products/screen-x2"},
        RelativeCase{"parent", "../cart", "https://store.test/cart"},
        RelativeCase{"above_root", "../../../cart", "https://store.test/cart"},
        RelativeCase{"encoded_dots", "%2e%2E/orders", "https://store.test/orders"},
        RelativeCase{"absolute_path", "/workspace/scan?code=A1",
                     "https://store.test/workspace/scan?code=A1"},
        RelativeCase{"query_only", "?variant=3", "https://store.test/products/screen-x1?variant=3"},
        RelativeCase{"fragment_only", "#reviews",
                     "https://store.test/products/screen-x1?variant=2#reviews"},
        RelativeCase{"empty", "", "https://store.test/products/screen-x1?variant=2"},
        RelativeCase{"backslashes", "\\\\cdn.test\\a", "https://cdn.test/a"},
        RelativeCase{"scheme_relative", "//other.test/", "https://other.test/"},
        RelativeCase{"same_scheme_relative", "https:cart", "https://store.test/products/cart"},
        RelativeCase{"other_scheme", "mailto:sales@store.test", "mailto:sales@store.test"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlParserParse, FailuresAreValues) {
    // The causes differ: the first two have no scheme and no base, then come an empty host, a port
    // above 65535, an unclosed IPv6 address and a space in the host.
    for (const char* input : {"", "/products", "https://", "https://store.test:99999/",
                              "http://[::1/", "https://a b/"}) {
        auto url = parse(input);
        EXPECT_FALSE(url) << input;
        if (!url) {
            EXPECT_FALSE(url.error().empty()) << input;
        }
    }
    auto opaque_base = parse("mailto:a");
    ASSERT_TRUE(opaque_base);
    // An opaque path has no segments to resolve "b" against, so having a base does not help here.
    EXPECT_FALSE(parse("b", &*opaque_base));
}

// The percent-encode sets nest: each holds the one before it and a few characters more.
struct SetCase {
    const char* name;
    EncodeSet set;
    // Characters that the set must encode. The kept string below lists ones it must leave alone,
    // and both are walked one character at a time.
    const char* encoded;
    const char* kept;
};

class EncodeSets : public testing::TestWithParam<SetCase> {};

TEST_P(EncodeSets, EncodeExactlyTheirCharacters) {
    const auto& c = GetParam();
    // The loop stops at the terminating zero, so the zero byte gets its own check below. The cast
    // matters where char is signed, since the function works on byte values.
    for (const char* p = c.encoded; *p; ++p)
        EXPECT_TRUE(in_encode_set(static_cast<unsigned char>(*p), c.set))
            << "'" << *p << "' must be encoded";
    for (const char* p = c.kept; *p; ++p)
        EXPECT_FALSE(in_encode_set(static_cast<unsigned char>(*p), c.set))
            << "'" << *p << "' must be kept";
    // Common ground of the sets: control bytes, DEL and bytes beyond ASCII are encoded whichever
    // set is chosen.
    EXPECT_TRUE(in_encode_set(0x00, c.set));
    EXPECT_TRUE(in_encode_set(0x1F, c.set));
    EXPECT_TRUE(in_encode_set(0x7F, c.set));
    EXPECT_TRUE(in_encode_set(0xC3, c.set));
}

// Neighbouring sets differ in few characters. The fragment set has the backtick but not "#", and
// the query set the reverse. The special query set adds only the apostrophe to the query set. The
// form set is the strictest and keeps just "*-._" of the punctuation listed.
INSTANTIATE_TEST_SUITE_P(
    UrlParser, EncodeSets,
    testing::Values(
        SetCase{"c0_control", EncodeSet::C0Control, "", " \"#<>`'?^{}/:;=@[\\]|$%&+,!()~"},
        SetCase{"fragment", EncodeSet::Fragment, " \"<>`", "#'?^{}/:;=@[\\]|$%&+,!()~"},
        SetCase{"query", EncodeSet::Query, " \"#<>", "`'?^{}/:;=@[\\]|$%&+,!()~"},
        SetCase{"special_query", EncodeSet::SpecialQuery, " \"#<>'", "`?^{}/:;=@[\\]|$%&+,!()~"},
        SetCase{"path", EncodeSet::Path, " \"#<>?^`{}", "'/:;=@[\\]|$%&+,!()~"},
        SetCase{"userinfo", EncodeSet::Userinfo, " \"#<>?^`{}/:;=@[\\]|", "'$%&+,!()~"},
        SetCase{"component", EncodeSet::Component, " \"#<>?^`{}/:;=@[\\]|$%&+,", "'!()~*-._"},
        SetCase{"form", EncodeSet::FormUrlencoded, " \"#<>?^`{}/:;=@[\\]|$%&+,!'()~", "*-._"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlParserEncodeSets, FormSerializesSpaceAsPlus) {
    // The third argument turns a space into "+". A real plus sign is in the form set and becomes
    // %2B, so a reader can still tell the two apart.
    EXPECT_EQ(percent_encode("a b+c", EncodeSet::FormUrlencoded, true), "a+b%2Bc");
    EXPECT_EQ(percent_encode("a b", EncodeSet::FormUrlencoded), "a%20b");
    EXPECT_EQ(percent_encode("\xC3\xBC", EncodeSet::Path), "%C3%BC");
}

TEST(UrlParserPercentDecode, DecodesOnlyValidEscapes) {
    // Hex digits count in either case, so %2f becomes a slash. A percent sign without two hex
    // digits after it, as in "%zz", "%4%" and at the very end, is copied as it stands.
    EXPECT_EQ(percent_decode("%41%2f%zz%4%"), "A/%zz%4%");
    // The result is raw bytes: the two escapes give the two bytes of one UTF-8 character.
    EXPECT_EQ(percent_decode("%C3%BC"), "\xC3\xBC");
}

} // namespace
} // namespace velmora::url
