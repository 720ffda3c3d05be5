/*
 * Splits a whole-URL pattern by walking its tokens with a state machine whose state says which
 * component is being read. When a token ends a component, change_state cuts that stretch out of
 * the input, stores it in result_, and fills in empty values for components that were passed over.
 * Where the meaning of text only becomes clear later, as with a scheme before ":" or credentials
 * before "@", the parser scans ahead, rewinds to component_start_ and reads the same tokens again
 * in the right state. Component text is stored as written; only the protocol is compiled here, to
 * learn whether its scheme is special.
 */
#include "urlpattern/constructor_parser.h"

#include "urlpattern/canonicalize.h"
#include "urlpattern/component.h"
#include "urlpattern/tokenizer.h"

#include <initializer_list>
#include <vector>

namespace velmora::urlpattern {

// The protocol is a pattern, so it is tested against the schemes and not compared as text:
// "http{s}?" already succeeds on "http". A matching error is passed on and not treated as "no
// match".
Result<bool> matches_special_scheme(const Component& protocol) {
    for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
        auto m = protocol.match(scheme);
        if (!m) return fail(m.error());
        if (*m) return true;
    }
    return false;
}

namespace {

enum class S {
    Init,
    Protocol,
    Authority,
    Username,
    Password,
    Hostname,
    Port,
    Pathname,
    Search,
    Hash,
    Done
};

// Good for one run, since run() moves result_ out. The token list must not be empty, because
// safe_token falls back to its last element; tokenize ensures this by appending End.
class ConstructorParser {
public:
    ConstructorParser(std::string_view input, std::vector<Token> tokens)
        : input_(input), tokens_(std::move(tokens)) {}

    Result<Init> run() {
        while (index_ < tokens_.size()) {
            // One token is the normal step. rewind and change_state place index_ themselves and
            // set this to 0, so that the shared addition at the end of a round does not skip a
            // token.
            increment_ = 1;
            if (tokens_[index_].type == TokenType::End) {
                // The input ended without a ":" that closes a scheme, so it is a relative pattern
                // and is read again from the start. "#top" becomes the hash "top", while "foo"
                // becomes a pathname with nothing skipped.
                if (state_ == S::Init) {
                    rewind();
                    if (is_hash_prefix())
                        change_state(S::Hash, 1);
                    else if (is_search_prefix())
                        change_state(S::Search, 1);
                    else
                        change_state(S::Pathname, 0);
                    index_ += increment_;
                    continue;
                }
                // Neither "@" nor a path, search or hash marker followed the authority, so the
                // text holds no credentials. It is read again as a hostname, which also finds a
                // port.
                if (state_ == S::Authority) {
                    rewind_and_set(S::Hostname);
                    index_ += increment_;
                    continue;
                }
                // Stores the last component. The End token's index is the input length, so the cut
                // reaches the end of the string.
                change_state(S::Done, 0);
                break;
            }
            if (tokens_[index_].type == TokenType::Open) {
                ++group_depth_;
                index_ += increment_;
                continue;
            }
            // Delimiters inside braces belong to the group and do not split components. The token
            // that brings the depth back to 0 goes on to the switch, where its type fails the
            // tests and it is simply stepped over.
            if (group_depth_ > 0) {
                if (tokens_[index_].type == TokenType::Close) {
                    --group_depth_;
                } else {
                    index_ += increment_;
                    continue;
                }
            }
            switch (state_) {
            case S::Init:
                if (is_char(index_, ":")) rewind_and_set(S::Protocol);
                break;
            case S::Protocol:
                if (is_char(index_, ":")) {
                    // Must run before change_state, which moves component_start_ and so loses the
                    // range of the protocol text.
                    auto special = protocol_matches_special_scheme();
                    if (!special) return fail(special.error());
                    special_scheme_ = *special;
                    S next = S::Pathname;
                    std::size_t skip = 1;
                    if (is_char(index_ + 1, "/") && is_char(index_ + 2, "/")) {
                        next = S::Authority;
                        skip = 3;
                    } else if (special_scheme_) {
                        next = S::Authority;
                    }
                    change_state(next, skip);
                }
                break;
            case S::Authority:
                // Text before "@" can only be told from a hostname once the "@" is seen. In
                // "example.com/a" the "/" comes first, so the parser goes back and reads
                // "example.com" as the hostname.
                if (is_char(index_, "@"))
                    rewind_and_set(S::Username);
                else if (is_char(index_, "/") || is_search_prefix() || is_hash_prefix())
                    rewind_and_set(S::Hostname);
                break;
            case S::Username:
                if (is_char(index_, ":"))
                    change_state(S::Password, 1);
                else if (is_char(index_, "@"))
                    change_state(S::Hostname, 1);
                break;
            case S::Password:
                if (is_char(index_, "@")) change_state(S::Hostname, 1);
                break;
            case S::Hostname:
                // Colons within brackets belong to an IPv6 address: "[::1]:8080" gives hostname
                // "[::1]" and port "8080". The "/" is kept as the start of the pathname (skip 0),
                // whereas "?" and "#" are dropped (skip 1).
                if (is_char(index_, "["))
                    ++ipv6_depth_;
                else if (is_char(index_, "]"))
                    --ipv6_depth_;
                else if (is_char(index_, ":") && ipv6_depth_ == 0)
                    change_state(S::Port, 1);
                else if (is_char(index_, "/"))
                    change_state(S::Pathname, 0);
                else if (is_search_prefix())
                    change_state(S::Search, 1);
                else if (is_hash_prefix())
                    change_state(S::Hash, 1);
                break;
            case S::Port:
                if (is_char(index_, "/"))
                    change_state(S::Pathname, 0);
                else if (is_search_prefix())
                    change_state(S::Search, 1);
                else if (is_hash_prefix())
                    change_state(S::Hash, 1);
                break;
            case S::Pathname:
                if (is_search_prefix())
                    change_state(S::Search, 1);
                else if (is_hash_prefix())
                    change_state(S::Hash, 1);
                break;
            case S::Search:
                if (is_hash_prefix()) change_state(S::Hash, 1);
                break;
            // A hash runs to the end of the input, so no token ends it here. Done leaves the loop
            // before it could reach this switch.
            case S::Hash:
            case S::Done:
                break;
            }
            index_ += increment_;
        }
        // A known hostname without a port means the empty port, not an unspecified one. This also
        // applies to the empty hostname that change_state fills in.
        if (result_.hostname && !result_.port) result_.port = "";
        return std::move(result_);
    }

private:
    // Lookahead past the end yields the End token, whose empty value matches no delimiter.
    const Token& safe_token(std::size_t i) const {
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    // A pattern character with `value` that is not special syntax.
    bool is_char(std::size_t i, std::string_view value) const {
        const Token& t = safe_token(i);
        if (t.value != value) return false;
        return t.type == TokenType::Char || t.type == TokenType::EscapedChar ||
               t.type == TokenType::InvalidChar;
    }
    bool is_hash_prefix() const { return is_char(index_, "#"); }
    // A "?" can be a modifier or the start of the search. After a name, regexp, closing brace or
    // asterisk it is a modifier, as in "/:id?"; after plain text, as in "/foo?q=1", or at the very
    // start it opens the search. An escaped "?" passes the first test and opens it wherever it
    // stands.
    bool is_search_prefix() const {
        if (is_char(index_, "?")) return true;
        if (tokens_[index_].value != "?") return false;
        if (index_ == 0) return true;
        const TokenType previous = safe_token(index_ - 1).type;
        return !(previous == TokenType::Name || previous == TokenType::Regexp ||
                 previous == TokenType::Close || previous == TokenType::Asterisk);
    }

    void rewind() {
        index_ = component_start_;
        increment_ = 0;
    }
    // Unlike change_state, this stores no component, since the tokens are about to be read again.
    void rewind_and_set(S state) {
        rewind();
        state_ = state;
    }

    std::string component_string() const {
        const std::size_t start = safe_token(component_start_).index;
        const std::size_t end = tokens_[index_].index;
        return std::string(input_.substr(start, end - start));
    }

    std::optional<std::string>* field(S state) {
        switch (state) {
        case S::Protocol:
            return &result_.protocol;
        case S::Username:
            return &result_.username;
        case S::Password:
            return &result_.password;
        case S::Hostname:
            return &result_.hostname;
        case S::Port:
            return &result_.port;
        case S::Pathname:
            return &result_.pathname;
        case S::Search:
            return &result_.search;
        case S::Hash:
            return &result_.hash;
        // Init, Authority and Done have no component of their own, so change_state stores nothing
        // when leaving them.
        default:
            return nullptr;
        }
    }

    static bool in(S s, std::initializer_list<S> set) {
        for (S x : set)
            if (x == s) return true;
        return false;
    }

    void change_state(S next, std::size_t skip) {
        // Has to come before the moves below, because component_string reads both index_ and
        // component_start_.
        if (auto* f = field(state_)) *f = component_string();
        if (state_ != S::Init && next != S::Done) {
            if (in(state_, {S::Protocol, S::Authority, S::Username, S::Password}) &&
                in(next, {S::Port, S::Pathname, S::Search, S::Hash}) && !result_.hostname)
                result_.hostname = "";
            if (in(state_,
                   {S::Protocol, S::Authority, S::Username, S::Password, S::Hostname, S::Port}) &&
                in(next, {S::Search, S::Hash}) && !result_.pathname)
                result_.pathname = special_scheme_ ? "/" : "";
            if (in(state_, {S::Protocol, S::Authority, S::Username, S::Password, S::Hostname,
                            S::Port, S::Pathname}) &&
                next == S::Hash && !result_.search)
                result_.search = "";
        }
        state_ = next;
        index_ += skip;
        component_start_ = index_;
        increment_ = 0;
    }

    // A protocol that does not compile as a pattern fails the whole parse here.
    Result<bool> protocol_matches_special_scheme() const {
        auto protocol =
            Component::compile(component_string(), canonicalize_protocol, default_options());
        if (!protocol) return fail(protocol.error());
        return matches_special_scheme(*protocol);
    }

    // Must be the string the tokens were made from, as their offsets index into it, and must
    // outlive the parser.
    std::string_view input_;
    std::vector<Token> tokens_;
    Init result_;
    // Counts tokens, as index_ does; component_string turns both into byte offsets.
    std::size_t component_start_ = 0;
    std::size_t index_ = 0;
    std::size_t increment_ = 1;
    int group_depth_ = 0;
    int ipv6_depth_ = 0;
    bool special_scheme_ = false;
    S state_ = S::Init;
};

} // namespace

Result<Init> parse_constructor_string(std::string_view input) {
    auto tokens = tokenize(input, TokenizePolicy::Lenient);
    if (!tokens) return fail(tokens.error());
    return ConstructorParser(input, std::move(*tokens)).run();
}

} // namespace velmora::urlpattern
