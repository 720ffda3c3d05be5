/*
 * Turns the host text of a URL into one of the Host alternatives and back into text. parse_host
 * chooses the route: brackets lead to parse_ipv6, an opaque host is only checked and
 * percent-encoded, and the rest is percent-decoded, converted by domain_to_ascii and, if its last
 * label is a number, handed to parse_ipv4. Failures travel up as errors with the message of the
 * step that found them. The only shared state is the ICU handle, which uts46 opens once.
 */
#include "url/host.h"

#include "url/encoding.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace velmora::url {
namespace {

bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

// % is refused here but not in an opaque host. parse_host has already decoded the domain once, so
// a % left over, as from "%2541", is an error and is not decoded again.
bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The IPv4 number parser: the value (saturated far above 2^32, which fails later), or
// failure. Whether the form was decimal only matters for validation errors, which are not kept.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    unsigned radix = 10;
    // The prefix decides the radix: "0x1F" is 31, "017" is 15, and a lone "0" stays decimal. "0x"
    // with nothing after it leaves an empty input, skips the loop and yields 0.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : input) {
        const int digit = hex_value(c);
        // hex_value accepts hex digits whatever the radix, so the second test is what rejects "08"
        // and "1f".
        if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
        // Clamping at every step keeps value * radix + digit far from 64-bit overflow however many
        // digits come, while 2^40 stays above the largest limit that parse_ipv4 checks, 2^32.
        value = std::min<std::uint64_t>(value * radix + digit, std::uint64_t{1} << 40);
    }
    return value;
}

// Domain to ASCII of an ASCII domain is its lower case: its labels are neither mapped nor
// validated (not even "xn--" labels), unless the check is strict.
std::optional<std::string> ascii_fast_path(std::string_view domain) {
    if (std::any_of(domain.begin(), domain.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::nullopt;
    std::string out(domain);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

const UIDNA* uts46() {
    // A function-local static is initialised once, even with several threads. If opening fails,
    // the null handle is kept as well, so every later call returns null and domain_to_ascii
    // reports it.
    static const std::unique_ptr<UIDNA, void (*)(UIDNA*)> idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* handle =
            uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                            &status);
        if (U_FAILURE(status)) handle = nullptr;
        return std::unique_ptr<UIDNA, void (*)(UIDNA*)>(handle, uidna_close);
    }();
    return idna.get();
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift) out.push_back('.');
    }
    return out;
}

std::string serialize_ipv6(const Ipv6& address) {
    // The first longest run of two or more zero pieces is compressed.
    int compress = -1, best = 1;
    for (int i = 0; i < 8;) {
        if (address.pieces[static_cast<std::size_t>(i)] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && address.pieces[static_cast<std::size_t>(j)] == 0)
            ++j;
        // best starts at 1, so a single zero piece does not qualify, and the strict comparison
        // keeps the earlier of two equal runs: 1:0:0:2:0:0:3:4 becomes [1::2:0:0:3:4].
        if (j - i > best) {
            best = j - i;
            compress = i;
        }
        i = j;
    }
    std::string out = "[";
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        const auto piece = address.pieces[static_cast<std::size_t>(i)];
        if (ignore0 && piece == 0) continue;
        ignore0 = false;
        if (i == compress) {
            // A piece before the run has already written its own colon, so one more completes the
            // "::". At index 0 there is no such piece and both are written here, which gives
            // "[::1]" for seven zeros and a 1.
            out += (i == 0) ? "::" : ":";
            ignore0 = true;
            continue;
        }
        char hex[8];
        const auto end = std::to_chars(hex, hex + sizeof hex, piece, 16).ptr;
        out.append(hex, end);
        if (i != 7) out.push_back(':');
    }
    out.push_back(']');
    return out;
}

} // namespace

Result<std::uint32_t> parse_ipv4(std::string_view input) {
    std::string_view parts[4];
    std::size_t count = 0;
    if (!input.empty() && input.back() == '.') {
        // One trailing dot is allowed, as in "1.2.3.4.". A lone "." is kept so that it splits into
        // empty parts, which parse_ipv4_number rejects.
        if (input.size() > 1) input.remove_suffix(1);
    }
    std::size_t start = 0;
    // i runs one past the last character to close the final part too; count is therefore at least
    // 1, which numbers[count - 1] below needs.
    for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '.') {
            if (count == 4) return fail("IPv4 address with more than four parts");
            parts[count++] = input.substr(start, i - start);
            start = i + 1;
        }
    }
    std::uint64_t numbers[4];
    for (std::size_t k = 0; k < count; ++k) {
        const auto number = parse_ipv4_number(parts[k]);
        if (!number) return fail("IPv4 address part is not a number");
        numbers[k] = *number;
    }
    for (std::size_t k = 0; k + 1 < count; ++k)
        if (numbers[k] > 255) return fail("IPv4 address part out of range");
    const std::uint64_t last = numbers[count - 1];
    // The last part fills all the bytes that the earlier ones leave, which is 5 - count. "1.256"
    // has two parts, so 256 passes the limit of 2^24, and (1 << 24) + 256 is the address 1.0.1.0.
    if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return fail("IPv4 address out of range");
    std::uint64_t address = last;
    for (std::size_t k = 0; k + 1 < count; ++k)
        address += numbers[k] << (8 * (3 - k));
    return static_cast<std::uint32_t>(address);
}

// A single pass: p is the position in the text and piece the next slot to fill. A "::" claims one
// slot at once and records the slot after it in compress; later pieces are stored right behind it
// and moved to the end after the loop. at and hex give -1 past the end, so looking ahead needs no
// bounds check.
Result<Ipv6> parse_ipv6(std::string_view input) {
    Ipv6 address;
    auto& pieces = address.pieces;
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    const std::size_t n = input.size();
    auto at = [&](std::size_t i) -> int {
        return i < n ? static_cast<unsigned char>(input[i]) : -1;
    };
    auto hex = [&](std::size_t i) -> int { return i < n ? hex_value(input[i]) : -1; };
    if (at(p) == ':') {
        if (at(p + 1) != ':') return fail("IPv6 address starts with a single colon");
        p += 2;
        ++piece;
        compress = piece;
    }
    while (at(p) != -1) {
        if (piece == 8) return fail("IPv6 address has too many pieces");
        if (at(p) == ':') {
            if (compress) return fail("IPv6 address compresses twice");
            ++p;
            ++piece;
            compress = piece;
            continue;
        }
        unsigned value = 0, length = 0;
        while (length < 4 && hex(p) >= 0) {
            value = value * 0x10 + static_cast<unsigned>(hex(p));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return fail("IPv4 part of an IPv6 address is empty");
            // The digits just read as hex were the first decimal number, so step back and read
            // them again as IPv4. That part fills two pieces, hence the limit: starting at piece 7
            // would run past the array.
            p -= length;
            if (piece > 6) return fail("IPv4 part of an IPv6 address comes too late");
            unsigned numbers_seen = 0;
            while (at(p) != -1) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4)
                        ++p;
                    else
                        return fail("IPv4 part of an IPv6 address is malformed");
                }
                if (at(p) < '0' || at(p) > '9')
                    return fail("IPv4 part of an IPv6 address is malformed");
                while (at(p) >= '0' && at(p) <= '9') {
                    const int number = at(p) - '0';
                    if (ipv4_piece == -1)
                        ipv4_piece = number;
                    else if (ipv4_piece == 0)
                        return fail("IPv4 part of an IPv6 address has a leading zero");
                    else
                        ipv4_piece = ipv4_piece * 10 + number;
                    if (ipv4_piece > 255)
                        return fail("IPv4 part of an IPv6 address is out of range");
                    ++p;
                }
                // Two decimal numbers share one piece: for "192.168" it holds 192, then 192 * 256
                // + 168 = 0xC0A8. piece moves on only after the second and the fourth number.
                pieces[piece] = static_cast<std::uint16_t>(pieces[piece] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return fail("IPv4 part of an IPv6 address is too short");
            break;
        }
        if (at(p) == ':') {
            ++p;
            if (at(p) == -1) return fail("IPv6 address ends with a colon");
        } else if (at(p) != -1) {
            return fail("IPv6 address holds an invalid code point");
        }
        pieces[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    if (compress) {
        // For "1::2:3", piece is 4 and compress is 2, so two swaps move 3 into slot 7 and then 2
        // into slot 6, bringing zeros forward. Working from the back keeps the pieces in order.
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(pieces[piece], pieces[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return fail("IPv6 address has too few pieces");
    }
    return address;
}

bool ends_in_a_number(std::string_view domain) {
    if (!domain.empty() && domain.back() == '.') {
        if (domain.size() == 1) return false;
        domain.remove_suffix(1);
    }
    const auto dot = domain.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    if (!last.empty() &&
        std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    // Catches hex forms such as "0x1f". The digit test above is still needed: "09" is not valid
    // octal, yet it has to count as a number so that parse_host fails on it and does not take it
    // for a domain.
    return parse_ipv4_number(last).has_value();
}

Result<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
    std::string result;
    if (auto fast = be_strict ? std::nullopt : ascii_fast_path(domain)) {
        result = std::move(*fast);
    } else {
        const UIDNA* idna = uts46();
        if (!idna) return fail("IDNA processing is unavailable");
        if (domain.size() > INT32_MAX / 2) return fail("domain is too long");
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        UErrorCode status = U_ZERO_ERROR;
        const auto length = static_cast<std::int32_t>(domain.size());
        result.resize(domain.size() + 64); // Punycode is seldom longer; else ICU says how long
        std::int32_t written =
            uidna_nameToASCII_UTF8(idna, domain.data(), length, result.data(),
                                   static_cast<std::int32_t>(result.size()), &info, &status);
        // On overflow ICU returns the length it needs. status must be reset, since ICU functions
        // do nothing when entered with a failure code. The second buffer is exactly that long; the
        // missing terminator is only a warning, which U_FAILURE does not count.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            status = U_ZERO_ERROR;
            info = UIDNA_INFO_INITIALIZER;
            result.resize(static_cast<std::size_t>(written));
            written = uidna_nameToASCII_UTF8(idna, domain.data(), length, result.data(), written,
                                             &info, &status);
        }
        if (U_FAILURE(status)) return fail("domain cannot be converted to ASCII");
        result.resize(static_cast<std::size_t>(written));
        // CheckHyphens is false, and VerifyDnsLength is be_strict: those errors do not count.
        std::uint32_t ignored =
            UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
        if (!be_strict)
            ignored |= UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                       UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
        if ((info.errors & ~ignored) != 0)
            return fail("domain is not a valid internationalised domain name");
    }
    if (result.empty()) return fail("domain is empty");
    // Checked after the conversion because decoding and mapping can bring such characters in:
    // "a%2Fb" arrives from parse_host as "a/b" and is refused.
    if (std::any_of(result.begin(), result.end(), [](char c) {
            return is_forbidden_domain_code_point(static_cast<unsigned char>(c));
        }))
        return fail("domain holds a forbidden code point");
    return result;
}

Result<Host> parse_host(std::string_view input, bool is_opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']')
            return fail("IPv6 address lacks its closing bracket");
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return fail(std::move(address.error()));
        return Host{*address};
    }
    if (is_opaque) {
        if (std::any_of(input.begin(), input.end(), [](char c) {
                return is_forbidden_host_code_point(static_cast<unsigned char>(c));
            }))
            return fail("host holds a forbidden code point");
        if (input.empty()) return Host{EmptyHost{}};
        return Host{OpaqueHost{percent_encode(input, EncodeSet::C0Control)}};
    }
    if (input.empty()) return fail("host is empty");
    std::string decoded;
    std::string_view domain = input;
    // decoded owns the bytes that domain then views. In the second step the argument may be a view
    // of decoded itself; this works because the new string is complete before decoded is replaced.
    if (domain.find('%') != std::string_view::npos) domain = decoded = percent_decode(domain);
    if (!is_valid_utf8(domain)) domain = decoded = replace_invalid_utf8(domain);
    auto ascii = domain_to_ascii(domain, false);
    if (!ascii) return fail(std::move(ascii.error()));
    // Once the last label is a number there is no way back to a domain: "1.2.3.4.5" fails and does
    // not become a name.
    if (ends_in_a_number(*ascii)) {
        auto address = parse_ipv4(*ascii);
        if (!address) return fail(std::move(address.error()));
        return Host{Ipv4{*address}};
    }
    return Host{Domain{std::move(*ascii)}};
}

std::string serialize_host(const Host& host) {
    struct Visitor {
        std::string operator()(const Domain& d) const { return d.name; }
        std::string operator()(const Ipv4& a) const { return serialize_ipv4(a.address); }
        std::string operator()(const Ipv6& a) const { return serialize_ipv6(a); }
        std::string operator()(const OpaqueHost& h) const { return h.text; }
        std::string operator()(const EmptyHost&) const { return {}; }
    };
    return std::visit(Visitor{}, host);
}

} // namespace velmora::url
