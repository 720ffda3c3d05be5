#pragma once
// Loading the web-platform-tests URL data for the conformance tests.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::url::test {

// One case of urltestdata.json: an expected failure, or the expected getters.
struct UrlCase {
    std::size_t index = 0;
    std::string input;
    std::optional<std::string> base;
    bool failure = false;
    std::string href, origin, protocol, username, password, host, hostname, port, pathname, search,
        hash;
    bool has_origin = false;
};

// One case of toascii.json or IdnaTestV2.json: a host and its ASCII form (nullopt: failure).
struct HostCase {
    std::size_t index = 0;
    std::string input;
    std::optional<std::string> output;
};

// One UTF-8 row of percent-encoding.json.
struct EncodingCase {
    std::size_t index = 0;
    std::string input;
    std::string output;
};

// One case of setters_tests.json: `attribute` of the URL parsed from `href` set to
// `new_value`, then the expected getters (name, value).
struct SetterCase {
    std::size_t index = 0;
    std::string attribute;
    std::string href;
    std::string new_value;
    std::vector<std::pair<std::string, std::string>> expected;
};

std::vector<UrlCase> load_url_cases();
// Every attribute's cases, numbered per attribute.
std::vector<SetterCase> load_setter_cases();
std::vector<HostCase> load_host_cases(const char* file);
// The rows' UTF-8 outputs (the other encodings of a row are not read).
std::vector<EncodingCase> load_encoding_cases();

// A test name for a case: its index and the input's letters and digits.
std::string case_name(std::size_t index, const std::string& input);

} // namespace velmora::url::test
