/*
 * Builds a URL pattern from a string or an init record and matches URLs against it, one component
 * at a time. Both create() forms pass an Init through process_init, which applies the base URL,
 * and then compile_all, which turns the eight members into compiled components. Both exec() forms
 * reduce their input to eight strings in the same component order and hand them to match(), and
 * test() only asks whether exec() found a match. The compiled components are held as shared const
 * data, so matching does not change a pattern. Malformed patterns are errors, while an input that
 * cannot be processed as a URL simply does not match.
 */
#include "urlpattern/url_pattern.h"

#include "url/url.h"
#include "urlpattern/canonicalize.h"
#include "urlpattern/component.h"
#include "urlpattern/constructor_parser.h"

#include <array>

namespace velmora::urlpattern {

// Scans in pattern order and compares names exactly, so the first group of that name decides the
// result. The value is copied out.
std::optional<std::string> ComponentResult::group(std::string_view name) const {
    for (const Group& g : groups)
        if (g.name == name) return g.value;
    return std::nullopt;
}

// The member order matters: compile_all fills this struct by position, and since all eight members
// have the same type, a swapped pair would still compile.
struct UrlPattern::Impl {
    Component protocol, username, password, hostname, port, pathname, search, hash;
};

namespace {

// Whether an init record is processed as a pattern (its members are pattern strings) or as a
// URL to match (its members are canonicalised).
enum class InitType { Pattern, Url };

// Text taken from a base URL is literal. When it goes into a pattern it has to be escaped, or a
// character such as '*' in the base would be read as pattern syntax.
std::string base_url_string(std::string_view value, InitType type) {
    return type == InitType::Pattern ? escape_pattern_string(value) : std::string(value);
}

// In a pattern the leading slash may be escaped or open a group, so "\/a" and "{/a}?" count as
// absolute too. In a URL those characters have no such meaning, and only a first '/' counts. An
// empty value is never absolute.
bool is_absolute_pathname(std::string_view value, InitType type) {
    if (value.empty()) return false;
    if (value[0] == '/') return true;
    if (type == InitType::Url || value.size() < 2) return false;
    return (value[0] == '\\' || value[0] == '{') && value[1] == '/';
}

// A pattern's pathname is returned untouched, because compile_all picks the canonicaliser once the
// protocol component is compiled. For a URL, an empty protocol is treated like a special scheme,
// so a record without a protocol gets ordinary path rules rather than opaque ones.
Result<std::string> process_pathname(std::string_view value, std::string_view protocol,
                                     InitType type) {
    if (type == InitType::Pattern) return std::string(value);
    if (protocol.empty() || url::is_special_scheme(protocol)) return canonicalize_pathname(value);
    return canonicalize_opaque_pathname(value);
}

std::string_view strip_prefix(std::string_view value, char c) {
    if (!value.empty() && value.front() == c) value.remove_prefix(1);
    return value;
}

// Fills in the members an init record leaves out from its base URL, and canonicalises the
// members of a URL to match. `start` holds the members' starting values.
Result<Init> process_init(const Init& init, InitType type, Init start) {
    // Members that neither the record nor the base supplies keep their starting value. Patterns
    // start from nullopt, which compile_all later turns into "*"; URLs start from empty strings,
    // which exec() relies on when it dereferences every member.
    Init result = std::move(start);
    std::optional<url::Url> base;
    if (init.base_url) {
        auto parsed = url::parse(*init.base_url);
        if (!parsed) return fail("invalid base URL \"" + *init.base_url + "\": " + parsed.error());
        base = std::move(*parsed);
        const bool p = init.protocol.has_value(), h = init.hostname.has_value(),
                   o = init.port.has_value(), u = init.username.has_value(),
                   w = init.password.has_value(), a = init.pathname.has_value(),
                   s = init.search.has_value();
        if (!p) result.protocol = base_url_string(base->scheme, type);
        // Credentials are never inherited by a pattern: left absent, they become "*", so a base
        // URL does not restrict the user name or password that the pattern accepts.
        if (type != InitType::Pattern && !p && !h && !o && !u)
            result.username = base_url_string(base->username, type);
        if (type != InitType::Pattern && !p && !h && !o && !u && !w)
            result.password = base_url_string(base->password, type);
        if (!p && !h)
            result.hostname =
                base_url_string(base->host ? url::serialize_host(*base->host) : "", type);
        if (!p && !h && !o) result.port = base->port_text();
        if (!p && !h && !o && !a) result.pathname = base_url_string(base->pathname(), type);
        if (!p && !h && !o && !a && !s)
            result.search = base_url_string(base->query.value_or(""), type);
        if (!p && !h && !o && !a && !s && !init.hash)
            result.hash = base_url_string(base->fragment.value_or(""), type);
    }
    // Stores one member given by the record, replacing any inherited value. Pattern text is stored
    // as it stands, since it may hold pattern syntax; its canonicaliser is passed to
    // Component::compile in compile_all instead.
    const auto canonical = [&](std::optional<std::string>& out, std::string_view value,
                               Result<std::string> (*canonicalize)(std::string_view)) -> Status {
        if (type == InitType::Pattern) {
            out = std::string(value);
            return {};
        }
        auto c = canonicalize(value);
        if (!c) return fail(c.error());
        out = std::move(*c);
        return {};
    };
    // The protocol is settled before the other members because the port and pathname steps below
    // read result.protocol. One trailing ':' is dropped, so "https:" and "https" are equivalent.
    if (init.protocol) {
        std::string_view v = *init.protocol;
        if (v.ends_with(':')) v.remove_suffix(1);
        if (auto s = canonical(result.protocol, v, canonicalize_protocol); !s)
            return fail(s.error());
    }
    if (init.username)
        if (auto s = canonical(result.username, *init.username, canonicalize_username); !s)
            return fail(s.error());
    if (init.password)
        if (auto s = canonical(result.password, *init.password, canonicalize_password); !s)
            return fail(s.error());
    if (init.hostname)
        if (auto s = canonical(result.hostname, *init.hostname, canonicalize_hostname); !s)
            return fail(s.error());
    if (init.port) {
        if (type == InitType::Pattern) {
            result.port = *init.port;
        } else {
            // The port is canonicalised together with the protocol, which at this point is either
            // the record's own or the one inherited from the base.
            auto c = canonicalize_port(*init.port, result.protocol);
            if (!c) return fail(c.error());
            result.port = std::move(*c);
        }
    }
    if (init.pathname) {
        std::string pathname = *init.pathname;
        // Resolves a relative pathname against the base's directory: base path "/a/b" and pathname
        // "c" give "/a/" + "c" = "/a/c". The base path is escaped before joining, so the record's
        // own pattern syntax stays active. An opaque base path has no directory to resolve
        // against, so the pathname is then left alone.
        if (base && !base->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
            const std::string base_path = base_url_string(base->pathname(), type);
            const auto slash = base_path.rfind('/');
            if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
        }
        auto p = process_pathname(pathname, result.protocol.value_or(""), type);
        if (!p) return fail(p.error());
        result.pathname = std::move(*p);
    }
    if (init.search)
        if (auto s = canonical(result.search, strip_prefix(*init.search, '?'), canonicalize_search);
            !s)
            return fail(s.error());
    if (init.hash)
        if (auto s = canonical(result.hash, strip_prefix(*init.hash, '#'), canonicalize_hash); !s)
            return fail(s.error());
    return result;
}

// Recognises a hostname pattern that starts with a bracketed address, also when the bracket is
// escaped or opens a group, as in "{[::1]}". Only the first two characters are looked at.
bool is_ipv6_pattern(std::string_view hostname) {
    if (hostname.size() < 2) return false;
    return hostname[0] == '[' ||
           ((hostname[0] == '{' || hostname[0] == '\\') && hostname[1] == '[');
}

// Takes the record by value because it fills in defaults in place. The protocol must be compiled
// before the pathname, whose options and canonicaliser depend on it. The first component that
// fails ends the work, with its name put into the error.
Result<UrlPattern::Impl> compile_all(Init processed, Options options) {
    // An absent member matches anything, whereas one given as an empty string stays empty.
    for (auto* member :
         {&processed.protocol, &processed.username, &processed.password, &processed.hostname,
          &processed.port, &processed.pathname, &processed.search, &processed.hash})
        if (!*member) *member = "*";
    // A port that is the scheme's default is blanked, so protocol "https" with port "443" compiles
    // an empty port pattern. This compares plain text, so a protocol written with pattern syntax,
    // such as "http{s}?", keeps its port as given.
    if (url::is_special_scheme(*processed.protocol)) {
        const auto port = url::default_port(*processed.protocol);
        if (port && *processed.port == std::to_string(*port)) processed.port = "";
    }
    const auto compile = [&](const std::string& input, EncodingCallback encode,
                             const ParseOptions& parse_options,
                             std::string_view what) -> Result<Component> {
        auto c = Component::compile(input, encode, parse_options);
        if (!c) return fail("invalid " + std::string(what) + " pattern: " + c.error());
        return c;
    };
    auto protocol =
        compile(*processed.protocol, canonicalize_protocol, default_options(), "protocol");
    if (!protocol) return fail(protocol.error());
    auto username =
        compile(*processed.username, canonicalize_username, default_options(), "username");
    if (!username) return fail(username.error());
    auto password =
        compile(*processed.password, canonicalize_password, default_options(), "password");
    if (!password) return fail(password.error());
    auto hostname = compile(*processed.hostname,
                            is_ipv6_pattern(*processed.hostname) ? canonicalize_ipv6_hostname
                                                                 : canonicalize_hostname,
                            hostname_options(), "hostname");
    if (!hostname) return fail(hostname.error());
    // The lambda passes the port alone, without a protocol, and gives the callback the
    // one-argument form that compile() expects.
    auto port = compile(
        *processed.port, [](std::string_view v) { return canonicalize_port(v); }, default_options(),
        "port");
    if (!port) return fail(port.error());

    // Asks the compiled component rather than the text, so a protocol pattern with wildcards or
    // groups can count as special too. The check can itself fail, and that error is passed on.
    auto special = matches_special_scheme(*protocol);
    if (!special) return fail(special.error());
    ParseOptions path = *special ? pathname_options() : default_options();
    // ignore_case reaches only the pathname, search and hash; the components compiled above keep
    // their own options.
    path.ignore_case = options.ignore_case;
    auto pathname =
        compile(*processed.pathname,
                *special ? canonicalize_pathname : canonicalize_opaque_pathname, path, "pathname");
    if (!pathname) return fail(pathname.error());
    ParseOptions other = default_options();
    other.ignore_case = options.ignore_case;
    auto search = compile(*processed.search, canonicalize_search, other, "search");
    if (!search) return fail(search.error());
    auto hash = compile(*processed.hash, canonicalize_hash, other, "hash");
    if (!hash) return fail(hash.error());
    return UrlPattern::Impl{std::move(*protocol), std::move(*username), std::move(*password),
                            std::move(*hostname), std::move(*port),     std::move(*pathname),
                            std::move(*search),   std::move(*hash)};
}

// Filled by position: eight empty strings for the components, then no base URL.
Init empty_url_init() {
    return Init{"", "", "", "", "", "", "", "", std::nullopt};
}

} // namespace

Result<UrlPattern> UrlPattern::create(std::string_view pattern,
                                      std::optional<std::string_view> base_url, Options options) {
    auto init = parse_constructor_string(pattern);
    if (!init) return fail(init.error());
    // A pattern such as "/a/:id" names no protocol, so it is accepted only along with a base URL
    // to take one from.
    if (!base_url && !init->protocol)
        return fail("relative pattern \"" + std::string(pattern) + "\" needs a base URL");
    if (base_url) init->base_url = std::string(*base_url);
    auto processed = process_init(*init, InitType::Pattern, Init{});
    if (!processed) return fail(processed.error());
    auto impl = compile_all(std::move(*processed), options);
    if (!impl) return fail(impl.error());
    return UrlPattern(std::make_shared<const Impl>(std::move(*impl)));
}

Result<UrlPattern> UrlPattern::create(const Init& init, std::optional<std::string_view> base_url,
                                      Options options) {
    if (base_url) return fail("a base URL cannot be given beside an init record");
    auto processed = process_init(init, InitType::Pattern, Init{});
    if (!processed) return fail(processed.error());
    auto impl = compile_all(std::move(*processed), options);
    if (!impl) return fail(impl.error());
    return UrlPattern(std::make_shared<const Impl>(std::move(*impl)));
}

namespace {

using Inputs = std::vector<std::variant<std::string, Init>>;

// The eight component values of the URL to match, in component order.
using Values = std::array<std::string, 8>;

// Stops at the first component that does not match. An error from a later component, such as an
// input over the engine's limit, is therefore reported only if all the earlier components matched.
Result<std::optional<MatchResult>> match(const UrlPattern::Impl& impl, const Values& values,
                                         Inputs inputs) {
    // This array, `outs` and `values` are walked with one index, so all three must keep the same
    // component order.
    const std::array<const Component*, 8> components{&impl.protocol, &impl.username, &impl.password,
                                                     &impl.hostname, &impl.port,     &impl.pathname,
                                                     &impl.search,   &impl.hash};
    MatchResult result;
    const std::array<ComponentResult*, 8> outs{&result.protocol, &result.username, &result.password,
                                               &result.hostname, &result.port,     &result.pathname,
                                               &result.search,   &result.hash};
    for (std::size_t i = 0; i < components.size(); ++i) {
        auto captures = components[i]->match(values[i]);
        if (!captures) return fail(captures.error());
        if (!*captures) return std::nullopt;
        outs[i]->input = values[i];
        // Names and captures are paired by position, so the component must yield at least as many
        // captures as it has names. A capture without a value is still recorded under its name.
        const auto& names = components[i]->names();
        for (std::size_t g = 0; g < names.size(); ++g)
            outs[i]->groups.push_back({names[g], std::move((**captures)[g])});
    }
    result.inputs = std::move(inputs);
    return result;
}

} // namespace

// A base URL that does not parse means no match here, while in create() it is an error.
Result<std::optional<MatchResult>>
UrlPattern::exec(std::string_view input, std::optional<std::string_view> base_url) const {
    Inputs inputs{std::string(input)};
    // Declared outside the block because the parse of the input below takes a pointer to it.
    std::optional<url::Url> base;
    if (base_url) {
        auto parsed = url::parse(*base_url);
        if (!parsed) return std::nullopt;
        base = std::move(*parsed);
        inputs.emplace_back(std::string(*base_url));
    }
    auto parsed = url::parse(input, base ? &*base : nullptr);
    if (!parsed) return std::nullopt;
    const url::Url& u = *parsed;
    // A missing host, query or fragment becomes an empty string, so a pattern cannot tell an
    // absent query from an empty one.
    const Values values{u.scheme,
                        u.username,
                        u.password,
                        u.host ? url::serialize_host(*u.host) : std::string(),
                        u.port_text(),
                        u.pathname(),
                        u.query.value_or(""),
                        u.fragment.value_or("")};
    return match(*impl_, values, std::move(inputs));
}

Result<std::optional<MatchResult>>
UrlPattern::exec(const Init& input, std::optional<std::string_view> base_url) const {
    if (base_url) return fail("a base URL cannot be given beside an init record");
    // Any failure in processing the record, including an invalid base URL inside it, counts as no
    // match and not as an error.
    auto processed = process_init(input, InitType::Url, empty_url_init());
    if (!processed) return std::nullopt;
    // The dereferences hold because every member started as an empty string and process_init only
    // ever replaces it with another string.
    const Values values{*processed->protocol, *processed->username, *processed->password,
                        *processed->hostname, *processed->port,     *processed->pathname,
                        *processed->search,   *processed->hash};
    return match(*impl_, values, Inputs{input});
}

// Runs the whole of exec() and drops the captures. `!r` is a failure, such as an input too long
// for the engine; has_value() on the inner optional is the match itself.
Result<bool> UrlPattern::test(std::string_view input,
                              std::optional<std::string_view> base_url) const {
    auto r = exec(input, base_url);
    if (!r) return fail(r.error());
    return r->has_value();
}

Result<bool> UrlPattern::test(const Init& input, std::optional<std::string_view> base_url) const {
    auto r = exec(input, base_url);
    if (!r) return fail(r.error());
    return r->has_value();
}

// This and the accessors below return references into the shared Impl, valid as long as this
// pattern or a copy of it exists.
const std::string& UrlPattern::protocol() const {
    return impl_->protocol.pattern_string();
}
const std::string& UrlPattern::username() const {
    return impl_->username.pattern_string();
}
const std::string& UrlPattern::password() const {
    return impl_->password.pattern_string();
}
const std::string& UrlPattern::hostname() const {
    return impl_->hostname.pattern_string();
}
const std::string& UrlPattern::port() const {
    return impl_->port.pattern_string();
}
const std::string& UrlPattern::pathname() const {
    return impl_->pathname.pattern_string();
}
const std::string& UrlPattern::search() const {
    return impl_->search.pattern_string();
}
const std::string& UrlPattern::hash() const {
    return impl_->hash.pattern_string();
}

// Each component is listed by hand, so one added to Impl must be added here as well.
bool UrlPattern::has_regexp_groups() const {
    const Impl& i = *impl_;
    return i.protocol.has_regexp_groups() || i.username.has_regexp_groups() ||
           i.password.has_regexp_groups() || i.hostname.has_regexp_groups() ||
           i.port.has_regexp_groups() || i.pathname.has_regexp_groups() ||
           i.search.has_regexp_groups() || i.hash.has_regexp_groups();
}

} // namespace velmora::urlpattern
