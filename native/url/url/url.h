#pragma once
// A URL parser following the WHATWG URL Standard: the URL record, the basic URL parser (with
// its state override, which URL patterns use to canonicalise components), the serialisers and
// the getters of the URL API. Input is UTF-8; parse failures are values, never exceptions.

#include "base/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::url {

struct Domain {
    std::string name;
    bool operator==(const Domain&) const = default;
}; // ASCII
struct Ipv4 {
    std::uint32_t address = 0;
    bool operator==(const Ipv4&) const = default;
};
struct Ipv6 {
    std::array<std::uint16_t, 8> pieces{};
    bool operator==(const Ipv6&) const = default;
};
struct OpaqueHost {
    std::string text;
    bool operator==(const OpaqueHost&) const = default;
};
struct EmptyHost {
    bool operator==(const EmptyHost&) const = default;
};
using Host = std::variant<Domain, Ipv4, Ipv6, OpaqueHost, EmptyHost>;

std::string serialize_host(const Host& host);

// An origin: opaque, or a tuple of scheme, host and port.
struct Origin {
    bool opaque = true;
    std::string scheme;
    std::optional<Host> host;
    std::optional<std::uint16_t> port;
    // "null" for an opaque origin, else scheme "://" host [":" port].
    std::string serialize() const;
    // Same origin as the Standard defines it: tuples compare by scheme, host and port;
    // an opaque origin equals no other origin (identity is not modelled).
    friend bool operator==(const Origin& a, const Origin& b);
};

// The URL record.
struct Url {
    std::string scheme;   // ASCII lower case, without ":"
    std::string username; // percent-encoded
    std::string password; // percent-encoded
    std::optional<Host> host;
    std::optional<std::uint16_t> port;                        // null for the scheme's default port
    std::variant<std::vector<std::string>, std::string> path; // segments, or an opaque path
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool has_opaque_path() const { return std::holds_alternative<std::string>(path); }
    bool is_special() const;
    bool includes_credentials() const { return !username.empty() || !password.empty(); }

    // The URL serializer (exclude_fragment as in the Standard).
    std::string serialize(bool exclude_fragment = false) const;
    std::string href() const { return serialize(); }
    Origin origin() const;

    // The getters of the URL API.
    std::string protocol() const;  // scheme + ":"
    std::string host_text() const; // host [":" port]; the URL API's "host"
    std::string hostname() const;
    std::string port_text() const; // the URL API's "port"
    std::string pathname() const;
    std::string search() const; // "" or "?" + query
    std::string hash() const;   // "" or "#" + fragment

    // The setters of the URL API. Each changes the URL as the Standard's setter does; a value
    // that does not fit leaves the URL as the setter leaves it (unchanged, or with the part
    // that was taken before the failure, as the host setter keeps a host whose port failed).
    // Only the href setter reports a failure: the value is not a URL, and nothing changes.
    Status set_href(std::string_view value);
    void set_protocol(std::string_view value);
    void set_username(std::string_view value);
    void set_password(std::string_view value);
    void set_host(std::string_view value);
    void set_hostname(std::string_view value);
    void set_port(std::string_view value);
    void set_pathname(std::string_view value);
    void set_search(std::string_view value);
    void set_hash(std::string_view value);

    // No username, password or port: no host, the empty host, or the file scheme.
    bool cannot_have_credentials_or_port() const;
};

// The states of the basic URL parser.
enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Hostname,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

// The URL parser: input against an optional base.
Result<Url> parse(std::string_view input, const Url* base = nullptr);

// The basic URL parser with a state override: modifies `url` in place. A failure leaves the
// reason in the error; the Standard's "return" without failure is success. The overrides are
// those of the URL API and URL patterns: SchemeStart, Host, Hostname, Port and PathStart (not on
// a URL with an opaque path), OpaquePath (only on one), Query and Fragment; any other state fails
// and leaves `url` untouched.
Status basic_parse(std::string_view input, Url& url, State state_override);

// Domain to ASCII (UTS #46 with the Standard's settings), and the host parser.
Result<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);
Result<Host> parse_host(std::string_view input, bool is_opaque = false);

// The scheme's default port, if it is special and has one.
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

} // namespace velmora::url
