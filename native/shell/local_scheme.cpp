/*
 * Answers the web view's requests for the local scheme from inside this process. Registration ties
 * the scheme to a web context; WebKit then calls answer_request, which looks the address up with
 * serve_local_uri and finishes the request with either a response stream or an error.
 */
#include "local_scheme.h"

#include "app/local_origin.h"
#include "config/addresses.h"

#include <libsoup/soup.h>

#include <string>

namespace velmora::shell {
namespace {

void answer_request(WebKitURISchemeRequest* request, gpointer) noexcept {
    auto answer = serve_local_uri(webkit_uri_scheme_request_get_uri(request));
    if (!answer) {
        GError* error =
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, answer.error().c_str());
        // A request stays pending until one of the finish functions is called, so the failing path
        // has to end it too.
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const auto size = static_cast<gint64>(answer->bytes.size());
    // g_bytes_new copies the data: WebKit may still be reading the stream after this function has
    // returned and `answer` is gone.
    GBytes* bytes = g_bytes_new(answer->bytes.data(), answer->bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, answer->media_type.c_str());
    if (answer->content_security_policy) {
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    answer->content_security_policy->c_str());
        webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    // These drop only this function's references; the request holds the response, which holds the
    // stream, which holds the bytes.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

} // namespace

void register_local_scheme(WebKitWebContext* context) {
    const std::string scheme(config::LOCAL_SCHEME);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_request, nullptr,
                                           nullptr);
    // The security manager belongs to this context, so a view on another context needs its own
    // registration, made before it loads a local page.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
}

} // namespace velmora::shell
