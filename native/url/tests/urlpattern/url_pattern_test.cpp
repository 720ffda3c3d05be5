// UrlPattern beyond the shared conformance data: the store-origin pattern the access policy
// relies on, the comparison matchers against the regular-expression path, input length limits,
// and errors as values.

#include "urlpattern/url_pattern.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace velmora::urlpattern {
namespace {

// One row of the store-page table. `name` becomes part of the generated test's name, so GoogleTest
// requires it to be unique within the suite and made of ASCII letters, digits and underscores.
// `url` goes to the pattern unchanged and need not be a URL at all.
struct Verdict {
    const char* name;
    const char* url;
    bool matches;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Verdict. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const Verdict& v, std::ostream* os) {
    *os << v.url;
}

std::string verdict_name(const ::testing::TestParamInfo<Verdict>& info) {
    return info.param.name;
}

// The pattern of the store's pages: its origin followed by "/*".
class UrlPatternStorePages : public ::testing::TestWithParam<Verdict> {};

// Two layers are checked: the Result says whether matching could run, and the bool inside says
// whether the URL matched. Text that does not parse as a URL must therefore give a value of false
// and not an error, or the second ASSERT_TRUE fails.
TEST_P(UrlPatternStorePages, AdmitsOnlyTheStoreOrigin) {
    auto pattern = UrlPattern::create("https://store.test/*");
    ASSERT_TRUE(pattern) << pattern.error();
    auto matched = pattern->test(GetParam().url);
    ASSERT_TRUE(matched) << matched.error();
    EXPECT_EQ(*matched, GetParam().matches) << GetParam().url;
}

// The accepted rows show that comparison happens after URL parsing: the host is lowercased, and
// port 443 is dropped because it is the https default, while 8443 stays and fails.
// "store.test.evil.test" and "evilstore.test" would slip through if the host were compared only by
// its start or its end.
INSTANTIATE_TEST_SUITE_P(
    Urls, UrlPatternStorePages,
    ::testing::Values(Verdict{"Root", "https://store.test/", true},
                      Verdict{"Workspace", "https://store.test/workspace", true},
                      Verdict{"ProductWithQueryAndHash", "https://store.test/products/x?ref=1#top",
                              true},
                      Verdict{"UpperCaseHost", "https://STORE.test/workspace", true},
                      Verdict{"ExplicitDefaultPort", "https://store.test:443/workspace", true},
                      Verdict{"WithCredentials", "https://user:pw@store.test/", true},
                      Verdict{"OtherHost", "https://evil.test/workspace", false},
                      Verdict{"Subdomain", "https://www.store.test/", false},
                      Verdict{"HostAsPrefix", "https://store.test.evil.test/", false},
                      Verdict{"HostAsSuffix", "https://evilstore.test/", false},
                      Verdict{"PlainHttp", "http://store.test/", false},
                      Verdict{"OtherPort", "https://store.test:8443/", false},
                      Verdict{"LocalScheme", "velmora://localhost/index.html", false},
                      Verdict{"NoUrl", "not a url", false}, Verdict{"Empty", "", false}),
    verdict_name);

// The pathname is 1,048,577 characters, a slash and 2^20 letters, and the query text is another
// 2^20. This passes only if a fixed prefix followed by a wildcard is decided by comparison,
// without the input limit that the regular-expression path applies.
TEST(UrlPatternLongUrl, MatchesAMegabytePathAndQueryWithoutTheRegexEngine) {
    auto pattern = UrlPattern::create("https://store.test/*");
    ASSERT_TRUE(pattern) << pattern.error();
    const std::string url =
        "https://store.test/" + std::string(1 << 20, 'p') + "?" + std::string(1 << 20, 'q');
    auto matched = pattern->test(url);
    ASSERT_TRUE(matched) << matched.error();
    EXPECT_TRUE(*matched);
    // The arrow binds tighter than the star, so this unwraps the Result of the call. The other
    // host must be refused even though its long path alone would match.
    EXPECT_FALSE(*pattern->test("https://other.test/" + std::string(1 << 20, 'p')));
}

TEST(UrlPatternRegexLimit, ATooLongComponentIsAnErrorNotACrash) {
    // Two named groups are more than fixed text followed by a wildcard, so this pathname has to go
    // through the regular-expression path, where the limit applies.
    auto pattern = UrlPattern::create("https://store.test/:section/:item");
    ASSERT_TRUE(pattern) << pattern.error();
    // The pathname "/a/" plus this item is MAX_REGEX_INPUT + 3 characters, just over the limit.
    const std::string item(UrlPattern::MAX_REGEX_INPUT, 'i');
    auto too_long = pattern->test("https://store.test/a/" + item);
    EXPECT_FALSE(too_long);
    auto fits = pattern->exec("https://store.test/a/" + item.substr(0, item.size() - 8));
    ASSERT_TRUE(fits) << fits.error();
    ASSERT_TRUE(fits->has_value());
    EXPECT_EQ((*fits)->pathname.group("section"), "a");
}

TEST(UrlPatternRegexLimit, ATooLongRegularExpressionIsRefusedAtCreation) {
    // The group's body alone is as long as the largest allowed source, and its two parentheses
    // already take the text past it.
    const std::string group = "(" + std::string(UrlPattern::MAX_REGEX_SOURCE, 'a') + ")";
    EXPECT_FALSE(UrlPattern::create("https://store.test/" + group));
    // Long fixed text needs no regular expression and is accepted.
    const std::string path = "/" + std::string(1 << 20, 'a');
    // The exact matcher must also compare lengths: one extra "a" at the end of an otherwise equal
    // path is no match.
    auto fixed = UrlPattern::create("https://store.test" + path);
    ASSERT_TRUE(fixed) << fixed.error();
    EXPECT_TRUE(*fixed->test("https://store.test" + path));
    EXPECT_FALSE(*fixed->test("https://store.test" + path + "a"));
}

TEST(UrlPatternRegexLimit, NestedRepetitionsDoNotBacktrackExponentially) {
    // "**" is a wildcard repeated any number of times; a backtracking engine needs exponential
    // time to find that the protocol below matches no special scheme, or that an input fails.
    auto pattern =
        UrlPattern::create(std::string(40, '*') + "http://a.test/" + std::string(40, '*') + "x");
    ASSERT_TRUE(pattern) << pattern.error();
    // The 40 stars on each side pair up into 20 repeated wildcards. The leading ones absorb the
    // "a" of "ahttp". The path of 200 "y" lacks the final "x", so an engine that backtracks would
    // try every way of dividing the letters among the wildcards before giving up; the same input
    // with "x" added must match.
    auto matched = pattern->test("ahttp://a.test/" + std::string(200, 'y'));
    ASSERT_TRUE(matched) << matched.error();
    EXPECT_FALSE(*matched);
    EXPECT_TRUE(*pattern->test("ahttp://a.test/" + std::string(200, 'y') + "x"));
}

// The comparison matchers (fixed text, fixed text then "*") must agree with the regular
// expression the same parts generate; ignoring case forces the regular-expression path, and the
// inputs here have no letters whose case matters.
struct Equivalence {
    const char* name;
    const char* pathname_pattern;
    const char* pathname;
};

void PrintTo(const Equivalence& e, std::ostream* os) {
    *os << e.pathname_pattern << " against " << e.pathname;
}

class UrlPatternMatchers : public ::testing::TestWithParam<Equivalence> {};

// Builds the same pattern twice, differing only in ignore_case, and requires both to agree on
// whether the input matches and on the pathname groups. An expected outcome is not stored in the
// table, so a row proves agreement and nothing more.
TEST_P(UrlPatternMatchers, ComparisonAgreesWithRegex) {
    const Init init{.protocol = "https", .pathname = GetParam().pathname_pattern};
    auto fast = UrlPattern::create(init);
    // The base URL is passed as nullopt because an init record may not be accompanied by one; it
    // is there only to reach the options parameter.
    auto regex = UrlPattern::create(init, std::nullopt, Options{.ignore_case = true});
    ASSERT_TRUE(fast) << fast.error();
    ASSERT_TRUE(regex) << regex.error();
    const Init input{.protocol = "https", .pathname = GetParam().pathname};
    auto a = fast->exec(input);
    auto b = regex->exec(input);
    ASSERT_TRUE(a) << a.error();
    ASSERT_TRUE(b) << b.error();
    // This has to be a fatal assertion: the block below dereferences both optionals after testing
    // only the first.
    ASSERT_EQ(a->has_value(), b->has_value());
    if (a->has_value()) {
        EXPECT_EQ((*a)->pathname.groups, (*b)->pathname.groups);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlPatternMatchers,
                         ::testing::Values(Equivalence{"WildcardMatchesRest", "/1/*", "/1/2/3"},
                                           Equivalence{"WildcardMatchesEmptyRest", "/1/*", "/1/"},
                                           Equivalence{"WildcardNeedsItsPrefix", "/1/*", "/1"},
                                           Equivalence{"FixedTextBeforeWildcard", "/12*", "/123"},
                                           Equivalence{"FixedTextMismatch", "/12*", "/13"},
                                           Equivalence{"SuffixAfterWildcard", "/1{/*.9}", "/1/2.9"},
                                           Equivalence{"SuffixMissing", "/1{/*.9}", "/1/2.8"},
                                           Equivalence{"SuffixOverlapsPrefix", "/1{/*/}", "/1/"},
                                           Equivalence{"ExactMatch", "/1/2", "/1/2"},
                                           Equivalence{"ExactTooLong", "/1/2", "/1/2/"},
                                           Equivalence{"EncodedInput", "/%20*", "/ 1"}),
                         [](const ::testing::TestParamInfo<Equivalence>& info) {
                             return info.param.name;
                         });

TEST(UrlPatternExec, ReportsGroupsInPatternOrderAndUnmatchedOptionalGroups) {
    auto pattern = UrlPattern::create("https://:sub.store.test/products/:slug{/:variant}?");
    ASSERT_TRUE(pattern) << pattern.error();
    auto r = pattern->exec("https://eu.store.test/products/usb-c-port");
    ASSERT_TRUE(r) << r.error();
    ASSERT_TRUE(r->has_value());
    EXPECT_EQ((*r)->hostname.groups, (std::vector<Group>{{"sub", "eu"}}));
    // A group that took no part in the match stays in the list with nullopt, which keeps it apart
    // from a group that matched an empty string. Comparing vectors also checks the order.
    EXPECT_EQ((*r)->pathname.groups,
              (std::vector<Group>{{"slug", "usb-c-port"}, {"variant", std::nullopt}}));
    EXPECT_EQ((*r)->pathname.input, "/products/usb-c-port");
    // The inputs are the arguments as given, not the parsed URL. One argument was passed, so there
    // is one entry, held as the string alternative.
    ASSERT_EQ((*r)->inputs.size(), 1u);
    EXPECT_EQ(std::get<std::string>((*r)->inputs[0]), "https://eu.store.test/products/usb-c-port");
}

TEST(UrlPatternExec, RelativeInputResolvesAgainstBase) {
    auto pattern = UrlPattern::create("/products/:slug", "https://store.test");
    ASSERT_TRUE(pattern) << pattern.error();
    // The pattern string names only a path, so protocol and hostname must come from the base URL.
    EXPECT_EQ(pattern->protocol(), "https");
    EXPECT_EQ(pattern->hostname(), "store.test");
    // The base's directory is "/a/", and ".." climbs from there to "/", giving "/products/x". The
    // base counts as an argument, hence two inputs below.
    auto r = pattern->exec("../products/x", "https://store.test/a/b");
    ASSERT_TRUE(r) << r.error();
    ASSERT_TRUE(r->has_value());
    EXPECT_EQ((*r)->pathname.group("slug"), "x");
    EXPECT_EQ((*r)->inputs.size(), 2u);
}

struct BadPattern {
    const char* name;
    const char* pattern;
};

void PrintTo(const BadPattern& b, std::ostream* os) {
    *os << b.pattern;
}

class UrlPatternErrors : public ::testing::TestWithParam<BadPattern> {};

// Each malformed pattern must come back as a Result holding a message. An exception leaving create
// would fail the test as well, which matters for the row where std::regex reports its refusal by
// throwing.
TEST_P(UrlPatternErrors, AreValues) {
    auto pattern = UrlPattern::create(GetParam().pattern);
    ASSERT_FALSE(pattern);
    EXPECT_FALSE(pattern.error().empty());
}

// The rows fail at different stages: a relative pattern has no base, a group is left open, or a
// component is invalid. In "([a-)" the closing parenthesis ends the group, leaving "[a-" for the
// regex engine to refuse. Port 65536 is one above the largest possible port.
INSTANTIATE_TEST_SUITE_P(
    Patterns, UrlPatternErrors,
    ::testing::Values(BadPattern{"RelativeWithoutBase", "/products/*"},
                      BadPattern{"UnclosedGroup", "https://store.test/{a"},
                      BadPattern{"UnclosedRegexp", "https://store.test/(a"},
                      BadPattern{"CapturingGroupInRegexp", "https://store.test/((a))"},
                      BadPattern{"RegexRejectedByEngine", "https://store.test/([a-)"},
                      BadPattern{"DuplicateName", "https://store.test/:a/:a"},
                      BadPattern{"TrailingBackslash", "https://store.test/a\\"},
                      BadPattern{"BadHostname", "https://sto re.test/"},
                      BadPattern{"PortOutOfRange", "https://store.test:65536/"}),
    [](const ::testing::TestParamInfo<BadPattern>& info) { return info.param.name; });

TEST(UrlPatternInitErrors, BaseUrlBesideInitIsRejected) {
    // The base belongs in the record's own base_url member, so a separate one is an error for both
    // create and test. The same record without it is accepted, which shows that the base is the
    // cause.
    EXPECT_FALSE(UrlPattern::create(Init{.pathname = "/a"}, "https://store.test"));
    auto pattern = UrlPattern::create(Init{.pathname = "/a"});
    ASSERT_TRUE(pattern);
    EXPECT_FALSE(pattern->test(Init{.pathname = "/a"}, "https://store.test"));
    // A malformed input is no match, not an error.
    auto bad_port = pattern->test(Init{.port = "99999", .pathname = "/a"});
    // The port 99999 is out of range, yet here it yields a value of false, whereas an out-of-range
    // port in a pattern makes create fail.
    ASSERT_TRUE(bad_port);
    EXPECT_FALSE(*bad_port);
}

} // namespace
} // namespace velmora::urlpattern
