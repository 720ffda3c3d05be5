#include "app/local_origin.h"

#include "config/addresses.h"
#include "config/assets.h"
#include "config/csp.h"

namespace velmora {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding: a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

std::optional<LocalResponse> serve_local_path(std::string_view path) {
    if (path.starts_with('/')) path.remove_prefix(1);
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string name = percent_decode(path);
    if (name.empty()) name = "index.html";

    std::optional<config::Asset> asset;
    for (const std::string& key : {"/" + name, "/" + name + ".html", "/" + name + "/index.html",
                                   std::string("/index.html")}) {
        if ((asset = config::find_asset(key))) break;
    }
    if (!asset) return std::nullopt;

    LocalResponse response{std::move(asset->bytes), std::move(asset->media_type), std::nullopt};
    if (response.media_type.starts_with("text/html"))
        response.content_security_policy = config::served_content_security_policy();
    return response;
}

Result<LocalResponse> serve_local_uri(std::string_view uri) {
    const std::string origin = std::string(config::LOCAL_SCHEME) + "://" + std::string(config::LOCAL_HOST);
    if (!uri.starts_with(origin)) return fail("not at the local origin: " + std::string(uri));
    std::string_view rest = uri.substr(origin.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#')
        return fail("not at the local origin: " + std::string(uri));
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto response = serve_local_path(rest);
    if (!response) return fail("not found: " + std::string(rest));
    return std::move(*response);
}

} // namespace velmora
