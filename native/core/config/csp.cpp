#include "config/csp.h"

#include "config/asset_table.h"
#include "config/site.h"

namespace velmora::config {

namespace {
// The page-command channel is the web view's script-message handler, no network fetch, so
// connect-src names only what pages really fetch from: the local origin and the store site.
std::string build(std::string_view script_extra) {
    std::string csp;
    csp += "default-src 'self'; script-src 'self'";
    csp += script_extra;
    csp += "; style-src 'self'; img-src 'self' data:; connect-src 'self' ";
    csp += SITE;
    return csp;
}
} // namespace

std::string content_security_policy() {
    return build("");
}

std::string served_content_security_policy() {
    std::string hashes;
    for (auto h : SCRIPT_HASHES) {
        hashes += ' ';
        hashes += h;
    }
    return build(hashes);
}

} // namespace velmora::config
