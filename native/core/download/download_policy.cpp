#include "download/download_policy.h"

#include "config/urls.h"
#include "url/encoding.h"
#include "url/url.h"

namespace velmora::download {
namespace {

bool at_site(const url::Url& u) {
    return u.origin() == config::site_url().origin();
}

bool at_site(std::string_view address) {
    auto parsed = url::parse(address);
    return parsed && at_site(*parsed);
}

bool is_web(const url::Url& u) {
    return u.scheme == "http" || u.scheme == "https";
}

Decision from_menu(const url::Url& u, Started started) {
    if (u.scheme == "data" || u.scheme == "blob") return Decision::ask;
    if (!is_web(u)) return Decision::refuse;
    // What a store page shows may come from elsewhere; what it links to elsewhere is the
    // browser's to fetch.
    if (at_site(u) || started == Started::by_image_menu) return Decision::ask;
    return Decision::hand_off;
}

Decision from_page(const url::Url& u, const Request& r) {
    if (u.scheme == "blob") // made by a document of the blob's origin
        return at_site(u) || r.url.starts_with(PDF_VIEWER_BLOB) ? Decision::save : Decision::refuse;
    // Anyone can write a data: address; only the user's own action vouches for it.
    if (u.scheme == "data") return r.user_gesture ? Decision::save : Decision::refuse;
    if (!is_web(u)) return Decision::refuse;
    if (!at_site(u)) return r.user_gesture ? Decision::hand_off : Decision::refuse;
    // The top-level document is always the store's; a frame must be the store's or the user's.
    if (!r.in_frame || r.user_gesture || at_site(r.initiator)) return Decision::save;
    return Decision::refuse;
}

} // namespace

Decision decide(const Request& request) {
    auto parsed = url::parse(request.url);
    if (!parsed) return Decision::refuse;
    return request.started == Started::by_page ? from_page(*parsed, request)
                                               : from_menu(*parsed, request.started);
}

std::string suggested_name(std::string_view url, std::string_view suggested,
                           std::string_view shown_url, std::string_view shown_suggested) {
    if (!url.starts_with(PDF_VIEWER_BLOB)) return std::string(suggested);
    if (!shown_suggested.empty()) return std::string(shown_suggested);
    auto shown = url::parse(shown_url);
    if (shown && !shown->has_opaque_path()) {
        const auto& segments = std::get<std::vector<std::string>>(shown->path);
        if (!segments.empty() && !segments.back().empty())
            return url::percent_decode(segments.back());
    }
    return std::string(suggested);
}

} // namespace velmora::download
