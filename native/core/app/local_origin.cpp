/*
 * Maps a request address to an embedded asset. serve_local_uri checks the origin prefix and cuts
 * off query and fragment, then serve_local_path turns the remaining path into asset keys. Nothing
 * is kept between calls.
 */
#include "app/local_origin.h"

#include "config/addresses.h"
#include "config/assets.h"
#include "config/csp.h"
#include "url/encoding.h"

namespace velmora {

std::optional<LocalResponse> serve_local_path(std::string_view path) {
    if (path.starts_with('/')) path.remove_prefix(1);
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string name = url::percent_decode(path);
    if (name.empty()) name = "index.html";

    std::optional<config::Asset> asset;
    // A path "/shop/" tries "/shop", "/shop.html", "/shop/index.html" and then "/index.html", so
    // an unknown path still gets the start page.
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
    const std::string origin =
        std::string(config::LOCAL_SCHEME) + "://" + std::string(config::LOCAL_HOST);
    if (!uri.starts_with(origin)) return fail("not at the local origin: " + std::string(uri));
    std::string_view rest = uri.substr(origin.size());
    // The prefix test alone would also accept the origin followed by ":8080" or by more host
    // letters, so the next character must be one that ends the host.
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#')
        return fail("not at the local origin: " + std::string(uri));
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto response = serve_local_path(rest);
    if (!response) return fail("not found: " + std::string(rest));
    return std::move(*response);
}

} // namespace velmora
