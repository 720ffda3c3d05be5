/*
 * Parses URL text into a Url record with a state machine, and builds the setters, getters and
 * serializers on top of it. parse and basic_parse go through run_parser, which prepares the text
 * and lets Parser::run write straight into the Url while it reads. A state either consumes a
 * character or steps pointer_ back so that the next state reads it again. The component setters
 * enter the machine in the middle through a State override and change an existing Url in place.
 * Serialization joins the stored parts, which are already percent-encoded, without encoding them
 * again.
 */
#include "url/url.h"

#include "url/encoding.h"
#include "url/host.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace velmora::url {
namespace {

constexpr int EOF_CODE = -1;

bool is_alpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
char lower(int c) {
    return static_cast<char>((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c);
}

bool iequals(std::string_view text, std::string_view lower_case) {
    return text.size() == lower_case.size() &&
           std::equal(text.begin(), text.end(), lower_case.begin(),
                      [](char a, char b) { return lower(a) == b; });
}

// "|" is accepted in place of the colon, as in "C|"; the Path state rewrites it to "C:" when it
// stores the segment.
bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}
bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

bool is_single_dot_segment(std::string_view s) {
    return s == "." || iequals(s, "%2e");
}
// The escaped forms are needed because % is not in the path encode set: "%2e" in the input reaches
// the segment unchanged and would otherwise pass for an ordinary name.
bool is_double_dot_segment(std::string_view s) {
    return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

bool is_c0_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
bool is_tab_or_newline(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

// std::get throws when the path is the opaque string, so a caller must know that the path is a
// list of segments.
std::vector<std::string>& segments(Url& url) {
    return std::get<std::vector<std::string>>(url.path);
}

void shorten_path(Url& url) {
    auto& path = segments(url);
    if (url.scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0]))
        return;
    if (!path.empty()) path.pop_back();
}

void append_number(std::string& out, unsigned value) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// One run of the basic URL parser over input that is already valid UTF-8 without tabs or
// newlines. Every special character of the grammar is ASCII, so the parser walks bytes; the
// bytes of a non-ASCII code point are percent-encoded one by one, which is what encoding the
// code point does.
class Parser {
public:
    Parser(std::string_view input, const Url* base, Url& url, std::optional<State> state_override)
        : input_(input), base_(base), url_(url), override_(state_override),
          state_(state_override.value_or(State::SchemeStart)), special_(url.is_special()) {}

    Status run();

private:
    int at(std::ptrdiff_t i) const {
        return (i >= 0 && static_cast<std::size_t>(i) < input_.size())
                   ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])
                   : EOF_CODE;
    }
    // Valid only while pointer_ is inside the input, since substr throws when its start lies past
    // the end. The callers test c for a real character first.
    std::string_view remaining() const {
        return input_.substr(static_cast<std::size_t>(pointer_ + 1));
    }
    std::string_view from_pointer() const {
        return input_.substr(static_cast<std::size_t>(pointer_));
    }
    bool special() const { return special_; }
    // During a parse the scheme must change through here, or special_ goes stale and slashes,
    // hosts and queries are read by the wrong rules.
    void set_scheme(std::string scheme) {
        url_.scheme = std::move(scheme);
        special_ = url_.is_special();
    }

    std::string_view input_;
    const Url* base_;
    Url& url_;
    std::optional<State> override_;
    State state_;
    bool special_; // whether url_'s scheme is special, kept as the scheme changes
    // Signed because a state may step back to -1 before the loop's increment brings it to 0 again.
    std::ptrdiff_t pointer_ = 0;
    std::string buffer_;
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
};

// Goes on until the position is at the end of the input and no state steps back. An error returns
// at once and leaves in url_ what was already stored. With an override, success can also mean that
// the input was ignored.
Status Parser::run() {
    const auto end = static_cast<std::ptrdiff_t>(input_.size());
    for (;; ++pointer_) {
        const int c = at(pointer_);
        switch (state_) {
        case State::SchemeStart:
            if (is_alpha(c)) {
                buffer_.push_back(lower(c));
                state_ = State::Scheme;
            } else if (!override_) {
                // Stepping back cancels the loop's increment, so NoScheme sees the same character.
                // With an override there is no base to fall back on, and the parse fails instead.
                state_ = State::NoScheme;
                --pointer_;
            } else {
                return fail("scheme does not start with a letter");
            }
            break;

        case State::Scheme:
            if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
                buffer_.push_back(lower(c));
            } else if (c == ':') {
                if (override_) {
                    // A new scheme may not cross between special and non-special, because the
                    // other parts were parsed under the old rules. Nor may "file" be given to a
                    // URL with credentials or a port, or taken from one with an empty host. Each
                    // case returns success and changes nothing.
                    if (url_.is_special() != is_special_scheme(buffer_)) return {};
                    if ((url_.includes_credentials() || url_.port) && buffer_ == "file") return {};
                    if (url_.scheme == "file" && url_.host &&
                        std::holds_alternative<EmptyHost>(*url_.host))
                        return {};
                }
                set_scheme(std::move(buffer_));
                buffer_.clear();
                if (override_) {
                    // Keeps the rule that a scheme's default port is not stored: http with port
                    // 443, changed to https, ends up without a port.
                    if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
                    return {};
                }
                // The scheme decides what may follow. A special scheme shared with the base may
                // still be relative, other special schemes expect an authority, and the rest have
                // an authority after "//", a path after "/", or an opaque path as in "mailto:x".
                if (url_.scheme == "file") {
                    state_ = State::File;
                } else if (special() && base_ && base_->scheme == url_.scheme) {
                    state_ = State::SpecialRelativeOrAuthority;
                } else if (special()) {
                    state_ = State::SpecialAuthoritySlashes;
                } else if (remaining().starts_with('/')) {
                    state_ = State::PathOrAuthority;
                    ++pointer_;
                } else {
                    url_.path = std::string();
                    state_ = State::OpaquePath;
                }
            } else if (!override_) {
                buffer_.clear();
                state_ = State::NoScheme;
                // There was no scheme after all, as in "foo/bar": the loop's increment turns -1
                // into 0 and the whole input is read again as a relative reference.
                pointer_ = -1;
            } else {
                return fail("scheme holds an invalid code point");
            }
            break;

        case State::NoScheme:
            // An opaque base has no segments to resolve against, so only a reference that starts
            // with "#" works with it.
            if (!base_ || (base_->has_opaque_path() && c != '#'))
                return fail("relative URL without a base");
            if (base_->has_opaque_path() && c == '#') {
                set_scheme(base_->scheme);
                url_.path = base_->path;
                url_.query = base_->query;
                url_.fragment = std::string();
                state_ = State::Fragment;
            } else if (base_->scheme != "file") {
                state_ = State::Relative;
                --pointer_;
            } else {
                state_ = State::File;
                --pointer_;
            }
            break;

        case State::SpecialRelativeOrAuthority:
            if (c == '/' && remaining().starts_with('/')) {
                state_ = State::SpecialAuthorityIgnoreSlashes;
                ++pointer_;
            } else {
                state_ = State::Relative;
                --pointer_;
            }
            break;

        case State::PathOrAuthority:
            if (c == '/') {
                state_ = State::Authority;
            } else {
                state_ = State::Path;
                --pointer_;
            }
            break;

        case State::Relative:
            set_scheme(base_->scheme);
            if (c == '/' || (special() && c == '\\')) {
                state_ = State::RelativeSlash;
            } else {
                // Copy from the base first, then cut back by what follows: "?" starts a new query,
                // "#" keeps the query, and a path drops both the query and the last segment. An
                // empty reference keeps all of these parts.
                url_.username = base_->username;
                url_.password = base_->password;
                url_.host = base_->host;
                url_.port = base_->port;
                url_.path = base_->path;
                url_.query = base_->query;
                if (c == '?') {
                    url_.query = std::string();
                    state_ = State::Query;
                } else if (c == '#') {
                    url_.fragment = std::string();
                    state_ = State::Fragment;
                } else if (c != EOF_CODE) {
                    url_.query.reset();
                    shorten_path(url_);
                    state_ = State::Path;
                    --pointer_;
                }
            }
            break;

        case State::RelativeSlash:
            if (special() && (c == '/' || c == '\\')) {
                state_ = State::SpecialAuthorityIgnoreSlashes;
            } else if (c == '/') {
                state_ = State::Authority;
            } else {
                url_.username = base_->username;
                url_.password = base_->password;
                url_.host = base_->host;
                url_.port = base_->port;
                state_ = State::Path;
                --pointer_;
            }
            break;

        case State::SpecialAuthoritySlashes:
            state_ = State::SpecialAuthorityIgnoreSlashes;
            if (c == '/' && remaining().starts_with('/'))
                ++pointer_;
            else
                --pointer_;
            break;

        case State::SpecialAuthorityIgnoreSlashes:
            if (c != '/' && c != '\\') {
                state_ = State::Authority;
                --pointer_;
            }
            break;

        case State::Authority:
            if (c == '@') {
                std::string* target = password_token_seen_ ? &url_.password : &url_.username;
                // Only the last @ ends the credentials, so an earlier one turns out to belong to
                // them and is put back as %40: "a@b@h" gives the user name "a%40b".
                if (at_sign_seen_) target->append("%40");
                at_sign_seen_ = true;
                for (char b : buffer_) {
                    // Only the first colon splits. password_token_seen_ outlives this loop, so
                    // text before a later @ still goes to the password, and further colons are
                    // encoded as %3A.
                    if (b == ':' && !password_token_seen_) {
                        password_token_seen_ = true;
                        target = &url_.password;
                        continue;
                    }
                    append_encoded(*target, static_cast<unsigned char>(b), EncodeSet::Userinfo);
                }
                buffer_.clear();
            } else if (c == EOF_CODE || c == '/' || c == '?' || c == '#' ||
                       (special() && c == '\\')) {
                if (at_sign_seen_ && buffer_.empty()) return fail("credentials without a host");
                // buffer_ holds the raw bytes since the last @, so its size is the distance back
                // to the start of the host; the extra 1 offsets the loop's increment. Encoding
                // while buffering would break this.
                pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
                buffer_.clear();
                state_ = State::Host;
            } else {
                buffer_.push_back(static_cast<char>(c));
            }
            break;

        case State::Host:
        case State::Hostname:
            if (override_ && url_.scheme == "file") {
                --pointer_;
                state_ = State::FileHost;
            } else if (c == ':' && !inside_brackets_) {
                if (buffer_.empty()) return fail("port without a host");
                if (override_ == State::Hostname) return fail("hostname holds a port");
                auto host = parse_host(buffer_, !special());
                if (!host) return fail(std::move(host.error()));
                // Stored at once: a host setter given "h:bad" keeps the new host although the port
                // then fails.
                url_.host = std::move(*host);
                buffer_.clear();
                state_ = State::Port;
            } else if (c == EOF_CODE || c == '/' || c == '?' || c == '#' ||
                       (special() && c == '\\')) {
                --pointer_;
                if (special() && buffer_.empty()) return fail("special URL without a host");
                if (override_ && buffer_.empty() && (url_.includes_credentials() || url_.port))
                    return fail("host cannot be emptied while credentials or a port remain");
                auto host = parse_host(buffer_, !special());
                if (!host) return fail(std::move(host.error()));
                url_.host = std::move(*host);
                buffer_.clear();
                state_ = State::PathStart;
                if (override_) return {};
            } else {
                // Colons inside brackets belong to an IPv6 address and must not start a port.
                if (c == '[') inside_brackets_ = true;
                if (c == ']') inside_brackets_ = false;
                buffer_.push_back(static_cast<char>(c));
            }
            break;

        case State::Port:
            if (is_digit(c)) {
                buffer_.push_back(static_cast<char>(c));
            } else if (c == EOF_CODE || c == '/' || c == '?' || c == '#' ||
                       (special() && c == '\\') || override_) {
                // With an override any non-digit ends the port, so a setter given "8080abc" takes
                // 8080.
                if (!buffer_.empty()) {
                    unsigned long port = 0;
                    for (char d : buffer_) {
                        port = port * 10 + static_cast<unsigned long>(d - '0');
                        // Tested after each digit, so port cannot overflow however long the text
                        // is. Leading zeros do not count against it: "0080" is 80.
                        if (port > 65535) return fail("port out of range");
                    }
                    const auto value = static_cast<std::uint16_t>(port);
                    if (default_port(url_.scheme) == value)
                        url_.port.reset();
                    else
                        url_.port = value;
                    buffer_.clear();
                    if (override_) return {};
                }
                if (override_) return fail("port is not a number");
                state_ = State::PathStart;
                --pointer_;
            } else {
                return fail("port holds an invalid code point");
            }
            break;

        case State::File:
            set_scheme("file");
            url_.host = EmptyHost{};
            if (c == '/' || c == '\\') {
                state_ = State::FileSlash;
            } else if (base_ && base_->scheme == "file") {
                url_.host = base_->host;
                url_.path = base_->path;
                url_.query = base_->query;
                if (c == '?') {
                    url_.query = std::string();
                    state_ = State::Query;
                } else if (c == '#') {
                    url_.fragment = std::string();
                    state_ = State::Fragment;
                } else if (c != EOF_CODE) {
                    url_.query.reset();
                    if (!starts_with_windows_drive_letter(from_pointer()))
                        shorten_path(url_);
                    else
                        segments(url_).clear();
                    state_ = State::Path;
                    --pointer_;
                }
            } else {
                state_ = State::Path;
                --pointer_;
            }
            break;

        case State::FileSlash:
            if (c == '/' || c == '\\') {
                state_ = State::FileHost;
            } else {
                if (base_ && base_->scheme == "file") {
                    url_.host = base_->host;
                    if (!starts_with_windows_drive_letter(from_pointer()) &&
                        !base_->has_opaque_path()) {
                        const auto& base_path = std::get<std::vector<std::string>>(base_->path);
                        if (!base_path.empty() && is_normalized_windows_drive_letter(base_path[0]))
                            segments(url_).push_back(base_path[0]);
                    }
                }
                state_ = State::Path;
                --pointer_;
            }
            break;

        case State::FileHost:
            if (c == EOF_CODE || c == '/' || c == '\\' || c == '?' || c == '#') {
                --pointer_;
                if (!override_ && is_windows_drive_letter(buffer_)) {
                    // The drive letter quirk: the buffer is kept and becomes the first segment.
                    state_ = State::Path;
                } else if (buffer_.empty()) {
                    url_.host = EmptyHost{};
                    if (override_) return {};
                    state_ = State::PathStart;
                } else {
                    auto host = parse_host(buffer_, !special());
                    if (!host) return fail(std::move(host.error()));
                    if (const auto* domain = std::get_if<Domain>(&*host);
                        domain && domain->name == "localhost")
                        *host = EmptyHost{};
                    url_.host = std::move(*host);
                    if (override_) return {};
                    buffer_.clear();
                    state_ = State::PathStart;
                }
            } else {
                buffer_.push_back(static_cast<char>(c));
            }
            break;

        case State::PathStart:
            if (special()) {
                state_ = State::Path;
                if (c != '/' && c != '\\') --pointer_;
            } else if (!override_ && c == '?') {
                url_.query = std::string();
                state_ = State::Query;
            } else if (!override_ && c == '#') {
                url_.fragment = std::string();
                state_ = State::Fragment;
            } else if (c != EOF_CODE) {
                state_ = State::Path;
                if (c != '/') --pointer_;
            } else if (override_ && !url_.host) {
                // Setting an empty path on a URL without a host leaves one empty segment, so the
                // path reads "/" and not nothing.
                segments(url_).emplace_back();
            }
            break;

        case State::Path:
            // A segment ends here. With an override, ? and # do not end it: they fall to the last
            // branch and come out as %3F and %23.
            if (c == EOF_CODE || c == '/' || (special() && c == '\\') ||
                (!override_ && (c == '?' || c == '#'))) {
                const bool slash = c == '/' || (special() && c == '\\');
                if (is_double_dot_segment(buffer_)) {
                    shorten_path(url_);
                    // Dots at the end keep a trailing slash through an empty last segment:
                    // "/a/b/.." pops b and stores "", which gives "/a/", while "/a/b/../c" gives
                    // "/a/c".
                    if (!slash) segments(url_).emplace_back();
                } else if (is_single_dot_segment(buffer_)) {
                    if (!slash) segments(url_).emplace_back();
                } else {
                    auto& path = segments(url_);
                    if (url_.scheme == "file" && path.empty() && is_windows_drive_letter(buffer_))
                        buffer_[1] = ':';
                    path.push_back(buffer_);
                }
                buffer_.clear();
                if (c == '?') {
                    url_.query = std::string();
                    state_ = State::Query;
                } else if (c == '#') {
                    url_.fragment = std::string();
                    state_ = State::Fragment;
                }
            } else {
                append_encoded(buffer_, static_cast<unsigned char>(c), EncodeSet::Path);
            }
            break;

        case State::OpaquePath: {
            auto& path = std::get<std::string>(url_.path);
            if (c == '?') {
                url_.query = std::string();
                state_ = State::Query;
            } else if (c == '#') {
                url_.fragment = std::string();
                state_ = State::Fragment;
            } else if (c == ' ') {
                // A space right before ? or # is escaped because it would become the end of the
                // text if query and fragment were removed later, and the next parse would trim it.
                // Other spaces stay as they are.
                const auto rest = remaining();
                if (rest.starts_with('?') || rest.starts_with('#'))
                    path.append("%20");
                else
                    path.push_back(' ');
            } else if (c != EOF_CODE) {
                append_encoded(path, static_cast<unsigned char>(c), EncodeSet::C0Control);
            }
            break;
        }

        case State::Query:
            if (!override_ && c == '#') {
                url_.fragment = std::string();
                state_ = State::Fragment;
            } else if (c != EOF_CODE) {
                if (!url_.query) url_.query = std::string();
                append_encoded(*url_.query, static_cast<unsigned char>(c),
                               special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
            }
            break;

        case State::Fragment:
            if (c != EOF_CODE) {
                if (!url_.fragment) url_.fragment = std::string();
                append_encoded(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::Fragment);
            }
            break;
        }
        if (pointer_ >= end) break;
    }
    return {};
}

// The text the state machine reads: valid UTF-8 (ill-formed bytes replaced), without tabs and
// newlines, and, for a fresh URL, without leading and trailing C0 controls and spaces.
std::string_view prepare(std::string_view input, bool trim, std::string& storage) {
    if (trim) {
        while (!input.empty() && is_c0_or_space(input.front()))
            input.remove_prefix(1);
        while (!input.empty() && is_c0_or_space(input.back()))
            input.remove_suffix(1);
    }
    const bool has_tabs = std::any_of(input.begin(), input.end(), is_tab_or_newline);
    const bool valid = is_valid_utf8(input);
    // Input that needs no change is returned as a view of the caller's text. Otherwise the result
    // views storage, which must outlive it and be empty on entry, since the bytes are appended.
    if (!has_tabs && valid) return input;
    storage.reserve(input.size());
    for (char c : input)
        if (!is_tab_or_newline(c)) storage.push_back(c);
    if (!valid) storage = replace_invalid_utf8(storage);
    return storage;
}

Status run_parser(std::string_view input, const Url* base, Url& url,
                  std::optional<State> state_override) {
    // Declared here so that it lives as long as the Parser, which keeps only a view of the text.
    std::string storage;
    const std::string_view text = prepare(input, !state_override, storage);
    return Parser(text, base, url, state_override).run();
}

} // namespace

bool is_special_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
           scheme == "ftp" || scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

Result<Url> parse(std::string_view input, const Url* base) {
    Url url;
    if (auto status = run_parser(input, base, url, std::nullopt); !status)
        return fail(std::move(status.error()));
    return url;
}

// On failure url may already be partly changed. The path, query and fragment states append to what
// is there, so a caller that wants to replace a part clears it first, as the setters below do. No
// base is passed: with an override, SchemeStart and Scheme fail where they would otherwise go on
// to NoScheme.
Status basic_parse(std::string_view input, Url& url, State state_override) {
    // The overrides that the URL API's setters and URL patterns use; the other states assume a
    // base URL or a parse in progress.
    switch (state_override) {
    case State::SchemeStart:
    case State::Query:
    case State::Fragment:
        break;
    case State::Host:
    case State::Hostname:
    case State::Port:
    case State::PathStart:
        // A URL with an opaque path has no host, port or path segments.
        if (url.has_opaque_path()) return fail("URL has an opaque path");
        break;
    case State::OpaquePath:
        if (!url.has_opaque_path()) return fail("URL has no opaque path");
        break;
    default:
        return fail("state cannot be a state override");
    }
    return run_parser(input, nullptr, url, state_override);
}

bool Url::is_special() const {
    return is_special_scheme(scheme);
}

std::string Url::pathname() const {
    if (const auto* opaque = std::get_if<std::string>(&path)) return *opaque;
    std::string out;
    for (const auto& segment : std::get<std::vector<std::string>>(path)) {
        out.push_back('/');
        out.append(segment);
    }
    return out;
}

std::string Url::serialize(bool exclude_fragment) const {
    std::string out = scheme;
    out.push_back(':');
    if (host) {
        out.append("//");
        if (includes_credentials()) {
            out.append(username);
            if (!password.empty()) {
                out.push_back(':');
                out.append(password);
            }
            out.push_back('@');
        }
        out.append(serialize_host(*host));
        if (port) {
            out.push_back(':');
            append_number(out, *port);
        }
    }
    if (!host && !has_opaque_path()) {
        const auto& segments = std::get<std::vector<std::string>>(path);
        // Without a host, a path whose first segment is empty would begin with "//" and be read
        // back as a host. ["", "x"] is therefore written "/.//x", and the parser drops the "."
        // again.
        if (segments.size() > 1 && segments[0].empty()) out.append("/.");
    }
    out.append(pathname());
    if (query) {
        out.push_back('?');
        out.append(*query);
    }
    if (!exclude_fragment && fragment) {
        out.push_back('#');
        out.append(*fragment);
    }
    return out;
}

Origin Url::origin() const {
    if (scheme == "blob") {
        auto inner = parse(pathname());
        if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
        return Origin{};
    }
    if (is_special() && scheme != "file") return Origin{false, scheme, host, port};
    return Origin{};
}

std::string Origin::serialize() const {
    if (opaque) return "null";
    std::string out = scheme;
    out.append("://");
    if (host) out.append(serialize_host(*host));
    if (port) {
        out.push_back(':');
        append_number(out, *port);
    }
    return out;
}

bool operator==(const Origin& a, const Origin& b) {
    // An opaque origin equals nothing, not even a copy of itself, so this comparison is not
    // reflexive.
    if (a.opaque || b.opaque) return false;
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

std::string Url::protocol() const {
    return scheme + ":";
}

std::string Url::host_text() const {
    if (!host) return {};
    std::string out = serialize_host(*host);
    if (port) {
        out.push_back(':');
        append_number(out, *port);
    }
    return out;
}

std::string Url::hostname() const {
    return host ? serialize_host(*host) : std::string();
}

std::string Url::port_text() const {
    std::string out;
    if (port) append_number(out, *port);
    return out;
}

std::string Url::search() const {
    // An empty query and an absent one both read as "" here, though serialize tells them apart by
    // writing a bare "?" for the empty one.
    return (query && !query->empty()) ? "?" + *query : std::string();
}
std::string Url::hash() const {
    return (fragment && !fragment->empty()) ? "#" + *fragment : std::string();
}

bool Url::cannot_have_credentials_or_port() const {
    return !host || std::holds_alternative<EmptyHost>(*host) || scheme == "file";
}

// The setters ignore the basic URL parser's failures, as the URL API's setters do: what the
// parser took before it failed stays.
Status Url::set_href(std::string_view value) {
    // Unlike the other setters this one reports failure. It parses into a separate Url first, so
    // *this is untouched unless the whole text parses.
    auto parsed = parse(value);
    if (!parsed) return fail(std::move(parsed.error()));
    *this = std::move(*parsed);
    return {};
}

void Url::set_protocol(std::string_view value) {
    std::string input(value);
    // The added colon ends a scheme given as "https". In "https:x" the value's own colon comes
    // first and the rest is ignored.
    input.push_back(':');
    (void)basic_parse(input, *this, State::SchemeStart);
}

void Url::set_username(std::string_view value) {
    if (cannot_have_credentials_or_port()) return;
    // Encoded directly, without the parser, so : and @ are plain data here and become %3A and %40.
    username = percent_encode(value, EncodeSet::Userinfo);
}

void Url::set_password(std::string_view value) {
    if (cannot_have_credentials_or_port()) return;
    password = percent_encode(value, EncodeSet::Userinfo);
}

void Url::set_host(std::string_view value) {
    (void)basic_parse(value, *this, State::Host);
}

void Url::set_hostname(std::string_view value) {
    (void)basic_parse(value, *this, State::Hostname);
}

void Url::set_port(std::string_view value) {
    if (cannot_have_credentials_or_port()) return;
    // Empty text removes the port. It must not reach the parser, which would fail on it and keep
    // the old port.
    if (value.empty()) {
        port.reset();
        return;
    }
    (void)basic_parse(value, *this, State::Port);
}

void Url::set_pathname(std::string_view value) {
    if (has_opaque_path()) return;
    path = std::vector<std::string>();
    (void)basic_parse(value, *this, State::PathStart);
}

void Url::set_search(std::string_view value) {
    if (value.empty()) {
        query.reset();
        return;
    }
    // One leading ? is only a separator: "?a" and "a" both give the query "a", while "?" alone
    // leaves a query that is empty but present.
    if (value.starts_with('?')) value.remove_prefix(1);
    query = std::string();
    (void)basic_parse(value, *this, State::Query);
}

void Url::set_hash(std::string_view value) {
    if (value.empty()) {
        fragment.reset();
        return;
    }
    if (value.starts_with('#')) value.remove_prefix(1);
    // Set before parsing because the Fragment state adds text only when a character arrives: "#"
    // alone gives an empty fragment, not an absent one.
    fragment = std::string();
    (void)basic_parse(value, *this, State::Fragment);
}

} // namespace velmora::url
