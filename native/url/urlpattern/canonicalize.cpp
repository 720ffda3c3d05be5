/*
 * Turns the text of a single URL component into the form a URL record stores. Most functions build
 * a scratch record, clear or preset the field they are about to fill, run the URL parser on it in
 * one state, then read that field back. Credentials and IPv6 pieces skip the parser and are
 * encoded or checked directly. Functions that do use the parser return empty text early, before
 * any parsing. No state is shared between calls, and a parser failure comes back as an error
 * naming the component and the value.
 */
#include "urlpattern/canonicalize.h"

#include "url/encoding.h"
#include "url/url.h"

namespace velmora::urlpattern {

namespace {

// The throwaway URL record whose components are overwritten by a state-override parse.
Result<url::Url> dummy_url() {
    return url::parse("https://dummy.invalid/");
}

std::unexpected<std::string> invalid(std::string_view what, std::string_view value,
                                     const std::string& reason) {
    return fail("invalid " + std::string(what) + " \"" + std::string(value) + "\": " + reason);
}

} // namespace

Result<std::string> canonicalize_protocol(std::string_view value) {
    if (value.empty()) return std::string();
    auto parsed = url::parse(std::string(value) + "://dummy.invalid/");
    if (!parsed) return invalid("protocol", value, parsed.error());
    return parsed->scheme;
}

// The URL parser has no state for the credentials; they are encoded as the URL API's setters do.
Result<std::string> canonicalize_username(std::string_view value) {
    // Delimiters are escaped rather than interpreted: "a@b" becomes "a%40b".
    return url::percent_encode(value, url::EncodeSet::Userinfo);
}

Result<std::string> canonicalize_password(std::string_view value) {
    return url::percent_encode(value, url::EncodeSet::Userinfo);
}

Result<std::string> canonicalize_hostname(std::string_view value) {
    if (value.empty()) return std::string();
    auto dummy = dummy_url();
    if (!dummy) return fail(dummy.error());
    if (auto s = url::basic_parse(value, *dummy, url::State::Hostname); !s)
        return invalid("hostname", value, s.error());
    return dummy->host ? url::serialize_host(*dummy->host) : std::string();
}

// Checks characters only, not the address structure, so an incomplete piece such as "[::AB" is
// accepted and becomes "[::ab".
Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
    std::string out;
    for (const char c : value) {
        const bool hex = url::hex_value(c) >= 0;
        if (!hex && c != '[' && c != ']' && c != ':')
            return fail("invalid IPv6 hostname \"" + std::string(value) + "\"");
        out += (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol) {
    if (value.empty()) return std::string();
    url::Url dummy;
    // The scheme decides whether a port is the default one: "443" with "https" yields "", but
    // without a protocol the scheme is empty and "443" is kept.
    if (protocol) dummy.scheme = std::string(*protocol);
    if (auto s = url::basic_parse(value, dummy, url::State::Port); !s)
        return invalid("port", value, s.error());
    return dummy.port_text();
}

Result<std::string> canonicalize_pathname(std::string_view value) {
    if (value.empty()) return std::string();
    const bool leading_slash = value.front() == '/';
    // A relative piece is parsed behind "/-" so that dot segments in it stay as they are.
    const std::string modified = (leading_slash ? "" : "/-") + std::string(value);
    auto dummy = dummy_url();
    if (!dummy) return fail(dummy.error());
    // The parsed dummy already holds one empty segment, which would otherwise stay in front of the
    // new ones.
    dummy->path = std::vector<std::string>{};
    if (auto s = url::basic_parse(modified, *dummy, url::State::PathStart); !s)
        return invalid("pathname", value, s.error());
    std::string result = dummy->pathname();
    // Drops the added "/-": "../a" is parsed as "/-../a", where "-.." is an ordinary segment, and
    // comes back as "../a".
    if (!leading_slash) result.erase(0, 2);
    return result;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
    if (value.empty()) return std::string();
    auto dummy = dummy_url();
    if (!dummy) return fail(dummy.error());
    // The OpaquePath state is accepted only on a URL whose path holds the string alternative.
    dummy->path = std::string();
    if (auto s = url::basic_parse(value, *dummy, url::State::OpaquePath); !s)
        return invalid("pathname", value, s.error());
    return dummy->pathname();
}

Result<std::string> canonicalize_search(std::string_view value) {
    if (value.empty()) return std::string();
    auto dummy = dummy_url();
    if (!dummy) return fail(dummy.error());
    dummy->query = std::string();
    if (auto s = url::basic_parse(value, *dummy, url::State::Query); !s)
        return invalid("search", value, s.error());
    return dummy->query.value_or("");
}

Result<std::string> canonicalize_hash(std::string_view value) {
    if (value.empty()) return std::string();
    auto dummy = dummy_url();
    if (!dummy) return fail(dummy.error());
    dummy->fragment = std::string();
    if (auto s = url::basic_parse(value, *dummy, url::State::Fragment); !s)
        return invalid("hash", value, s.error());
    return dummy->fragment.value_or("");
}

} // namespace velmora::urlpattern
