/*
 * Builds two URLs from constants and keeps them in function-local statics, whose initialization is
 * thread-safe, so the returned references stay valid while the program runs.
 */
#include "config/urls.h"

#include "base/fatal.h"
#include "config/addresses.h"
#include "config/site.h"

namespace velmora::config {

const url::Url& site_url() {
    static const url::Url site = [] {
        auto parsed = url::parse(SITE);
        if (!parsed) die("site url: " + parsed.error());
        return std::move(*parsed);
    }();
    return site;
}

const url::Url& offline_url() {
    static const url::Url offline = [] {
        auto root = url::parse(LOCAL_ROOT);
        if (!root) die("local url: " + root.error());
        auto parsed = url::parse(OFFLINE_REFERENCE, &*root);
        if (!parsed) die("local url: " + parsed.error());
        return std::move(*parsed);
    }();
    return offline;
}

} // namespace velmora::config
