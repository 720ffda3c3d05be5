#pragma once
// A request's header as text, for the checks that judge who asked for a load or a download
// (Referer, Sec-Fetch-Dest).

#include <webkit2/webkit2.h>

#include <string>

namespace velmora::shell {

// The value of the request's header `name`; empty when it has none.
inline std::string request_header(WebKitURIRequest* request, const char* name) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    return value ? value : "";
}

} // namespace velmora::shell
