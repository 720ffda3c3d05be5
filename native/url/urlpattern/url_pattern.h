#pragma once
// URL patterns after the WHATWG URL Pattern Standard: a pattern per URL component (fixed text,
// named groups ":name", regular-expression groups "(...)", wildcards "*", groups in braces and
// the modifiers "?", "*" and "+"), built from a constructor string ("https://*.example.com/a/:id")
// or from an init record, canonicalised through the URL parser, and matched with ECMAScript
// regular expressions. Failures are values; nothing here throws.
//
// Limits of this implementation: regular-expression groups are run by the standard library's
// ECMAScript grammar, which has no Unicode ('u'/'v') mode, no named groups, no lookbehind and no
// \p{...}. To bound the engine's work and recursion, a component whose regular expression is
// longer than `MAX_REGEX_SOURCE` bytes is refused when the pattern is created, and a component
// input longer than `MAX_REGEX_INPUT` bytes that must go through the engine makes test() and
// exec() fail. Fixed text, and fixed text followed by one "*" (as in "https://store.example/*"),
// are compared directly and have no such limits.

#include "base/result.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmora::urlpattern {

struct Options {
    bool ignore_case = false;
};

// The init record (the Standard's URLPatternInit): absent members are std::nullopt.
struct Init {
    std::optional<std::string> protocol = std::nullopt;
    std::optional<std::string> username = std::nullopt;
    std::optional<std::string> password = std::nullopt;
    std::optional<std::string> hostname = std::nullopt;
    std::optional<std::string> port = std::nullopt;
    std::optional<std::string> pathname = std::nullopt;
    std::optional<std::string> search = std::nullopt;
    std::optional<std::string> hash = std::nullopt;
    std::optional<std::string> base_url = std::nullopt;

    bool operator==(const Init&) const = default;
};

// One named group of a component match; `value` is absent for an optional group that did not
// take part in the match.
struct Group {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const Group&) const = default;
};

// The match of one component: the canonical input and the groups in pattern order.
struct ComponentResult {
    std::string input;
    std::vector<Group> groups;

    // The value of the group called `name`, or nullopt when there is none or it did not match.
    std::optional<std::string> group(std::string_view name) const;
};

// What exec() returns on a match.
struct MatchResult {
    // The arguments exec() was given: the input (a string or an init record), then the base URL
    // string when one was passed.
    std::vector<std::variant<std::string, Init>> inputs;
    ComponentResult protocol;
    ComponentResult username;
    ComponentResult password;
    ComponentResult hostname;
    ComponentResult port;
    ComponentResult pathname;
    ComponentResult search;
    ComponentResult hash;
};

class UrlPattern {
public:
    // Limits of the regular-expression engine, per component (see above).
    static constexpr std::size_t MAX_REGEX_SOURCE = 1024;
    static constexpr std::size_t MAX_REGEX_INPUT = 1024 * 1024;

    // The constructor-string form, with optional base URL.
    static Result<UrlPattern> create(std::string_view pattern,
                                     std::optional<std::string_view> base_url = std::nullopt,
                                     Options options = {});
    // The init-record form. As in the Standard, passing a base URL beside an init record is an
    // error (the record carries its own `base_url`).
    static Result<UrlPattern> create(const Init& init,
                                     std::optional<std::string_view> base_url = std::nullopt,
                                     Options options = {});

    // test(input string, optional base): false when the input is no URL.
    Result<bool> test(std::string_view input,
                      std::optional<std::string_view> base_url = std::nullopt) const;
    Result<bool> test(const Init& input,
                      std::optional<std::string_view> base_url = std::nullopt) const;

    // exec: nullopt when the input does not match (or is no URL).
    Result<std::optional<MatchResult>>
    exec(std::string_view input, std::optional<std::string_view> base_url = std::nullopt) const;
    Result<std::optional<MatchResult>>
    exec(const Init& input, std::optional<std::string_view> base_url = std::nullopt) const;

    // The normalised pattern string of each component.
    const std::string& protocol() const;
    const std::string& username() const;
    const std::string& password() const;
    const std::string& hostname() const;
    const std::string& port() const;
    const std::string& pathname() const;
    const std::string& search() const;
    const std::string& hash() const;

    // Whether any component uses a regular-expression group.
    bool has_regexp_groups() const;

    struct Impl;

private:
    explicit UrlPattern(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

} // namespace velmora::urlpattern
