/*
 * Turns a failed top-level load into a decision, and reads the failed address back out of the
 * error page it leads to. The two directions share one query format: error_page writes the reason,
 * address and details as form-encoded pairs, and failed_address scans those pairs for the address.
 * Nothing is kept between the calls, so the error page's own URL carries all the state. A
 * parameter renamed on one side must be renamed on the other.
 */
#include "policy/load_failure.h"

#include "config/addresses.h"
#include "url/encoding.h"
#include "url/url.h"

#include <array>
#include <string>

namespace velmora::policy {
namespace {

constexpr std::string_view ERROR_PAGE = "error.html";

std::string_view reason_name(const LoadFailure& failure) {
    switch (failure.reason) {
    case LoadFailure::Reason::network:
        return failure.network_available ? "no-answer" : "offline";
    case LoadFailure::Reason::certificate:
        return "certificate";
    case LoadFailure::Reason::status:
        return "status";
    }
    // Reached only by a value outside the enumerators.
    return "no-answer";
}

struct ProblemName {
    CertificateProblem bit;
    std::string_view name;
};
constexpr std::array<ProblemName, 7> PROBLEM_NAMES{{
    {unknown_issuer, "unknown-issuer"},
    {other_name, "other-name"},
    {not_yet_valid, "not-yet-valid"},
    {expired, "expired"},
    {revoked, "revoked"},
    {insecure, "insecure"},
    {unverifiable, "unverifiable"},
}};

// "unknown-issuer,expired"; a refusal that gives no reason is "unverifiable".
std::string problem_names(unsigned problems) {
    std::string names;
    for (const auto& [bit, name] : PROBLEM_NAMES) {
        // Names come out in table order: problems 9 (1 + 8) gives "unknown-issuer,expired".
        if (!(problems & bit)) continue;
        if (!names.empty()) names += ',';
        names += name;
    }
    return names.empty() ? std::string("unverifiable") : names;
}

void add_parameter(std::string& query, std::string_view name, std::string_view value) {
    if (!query.empty()) query += '&';
    query += name;
    query += '=';
    // Encoding keeps an "&" inside the value, as in a store address with its own query, from
    // ending the pair early.
    url::append_encoded(query, value, url::EncodeSet::FormUrlencoded, true);
}

std::string error_page(const LoadFailure& failure, const std::string& address) {
    std::string query;
    add_parameter(query, "reason", reason_name(failure));
    add_parameter(query, "address", address);
    if (failure.reason == LoadFailure::Reason::status)
        add_parameter(query, "status", std::to_string(failure.status));
    if (failure.reason == LoadFailure::Reason::certificate) {
        add_parameter(query, "problem", problem_names(failure.problems));
        if (!failure.valid_from.empty()) add_parameter(query, "from", failure.valid_from);
        if (!failure.valid_until.empty()) add_parameter(query, "until", failure.valid_until);
    }
    if (failure.form) add_parameter(query, "form", "1");
    return std::string(config::LOCAL_ROOT) + std::string(ERROR_PAGE) + "?" + query;
}

// One application/x-www-form-urlencoded value: "+" is a space, then percent-escapes.
std::string form_decode(std::string_view value) {
    std::string spaced(value);
    for (char& c : spaced)
        if (c == '+') c = ' ';
    return url::percent_decode(spaced);
}

} // namespace

Decision load_failure_decision(const LoadFailure& failure) {
    auto parsed = url::parse(failure.url);
    if (!parsed) return {};
    Decision decision = navigation_decision(failure.url);
    // Comes before the https test, so that http, mailto and tel addresses still reach their
    // handler.
    if (decision.action == Decision::Action::hand_off) return decision;
    // The shell's own pages and about:blank also get "stay"; the https test cancels them, so a
    // failed load of the error page does not lead to another one.
    if (parsed->scheme != "https" || decision.action != Decision::Action::stay) return {};
    return {Decision::Action::show_error, error_page(failure, parsed->href())};
}

std::optional<std::string> failed_address(std::string_view url) {
    auto parsed = url::parse(url);
    if (!parsed || parsed->scheme != config::LOCAL_SCHEME ||
        parsed->hostname() != config::LOCAL_HOST ||
        parsed->pathname() != "/" + std::string(ERROR_PAGE))
        return std::nullopt;
    std::string_view query = parsed->query ? std::string_view(*parsed->query) : std::string_view();
    std::optional<std::string> address;
    while (!query.empty()) {
        const auto end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        // error_page writes this pair after the address, so the scan goes on once an address is
        // found, and this return discards it.
        if (pair == "form=1") return std::nullopt;
        // The first address wins; 8 is the length of "address=".
        if (pair.starts_with("address=") && !address) address = form_decode(pair.substr(8));
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return address;
}

} // namespace velmora::policy
