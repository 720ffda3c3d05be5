#include "config/urls.h"

#include "base/fatal.h"
#include "config/addresses.h"
#include "config/site.h"

namespace velmora::config {

url::Url site_url() {
    auto site = url::parse(SITE);
    if (!site) die("site url: " + site.error());
    return std::move(*site);
}

url::Url offline_url() {
    auto root = url::parse(LOCAL_ROOT);
    if (!root) die("local url: " + root.error());
    auto offline = url::parse(OFFLINE_REFERENCE, &*root);
    if (!offline) die("local url: " + offline.error());
    return std::move(*offline);
}

} // namespace velmora::config
