#include "page_channel.h"

#include "config/asset_table.h"

#include <string>

namespace velmora::shell {
namespace {

// The private script world of the channel, and the handler's name in it.
constexpr const char* CHANNEL_WORLD = "velmora-shell";
constexpr const char* CHANNEL_HANDLER = "velmora";

// A string member of the call object, all of it (a NUL is part of the text); `ok` turns false
// when it is missing or no string.
std::string string_property(JSCValue* object, const char* name, bool& ok) {
    std::string text;
    JSCValue* value = jsc_value_object_get_property(object, name);
    if (value && jsc_value_is_string(value)) {
        GBytes* bytes = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        text.assign(data ? data : "", size);
        g_bytes_unref(bytes);
    } else {
        ok = false;
    }
    if (value) g_object_unref(value);
    return text;
}

// The call object as the private world posts it: {cmd, args, href}, all strings, `args` the
// arguments' JSON text. Only text crosses: converting the arguments as script values here, on
// the UI thread, costs many times what reading them does. The private world has refused calls
// over MAX_PAGE_CALL_BYTES already.
Result<std::string> answer(App& app, JSCValue* message) {
    bool ok = jsc_value_is_object(message);
    std::string command, href, args;
    if (ok) {
        command = string_property(message, "cmd", ok);
        args = string_property(message, "args", ok);
        href = string_property(message, "href", ok);
    }
    if (!ok) return fail("malformed page command call");
    return app.page_call({href, command, args});
}

// The answer goes back as the result's JSON text, which the private world parses.
gboolean on_page_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                      gpointer app) noexcept {
    Result<std::string> answered = answer(*static_cast<App*>(app), message);
    if (!answered) {
        webkit_script_message_reply_return_error_message(reply, answered.error().c_str());
        return TRUE;
    }
    GBytes* bytes = g_bytes_new_static(answered->data(), answered->size());
    JSCValue* result = jsc_value_new_string_from_bytes(jsc_value_get_context(message), bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply, result);
    g_object_unref(result);
    return TRUE;
}

} // namespace

void add_document_start_script(WebKitUserContentManager* content, std::string_view source,
                               const char* world) {
    const std::string text(source);
    WebKitUserScript* script =
        world
            ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

Status connect_page_channel(WebKitUserContentManager* content, App& app) {
    g_signal_connect(
        content, (std::string("script-message-with-reply-received::") + CHANNEL_HANDLER).c_str(),
        G_CALLBACK(on_page_call), &app);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, CHANNEL_HANDLER, CHANNEL_WORLD))
        return fail("the page-command channel could not be registered");
    // The private world refuses a call over the core's limit before posting it.
    add_document_start_script(content,
                              "const MAX_PAGE_CALL_BYTES = " + std::to_string(MAX_PAGE_CALL_BYTES) +
                                  ";\n" + std::string(config::PRIVATE_WORLD_SCRIPT),
                              CHANNEL_WORLD);
    add_document_start_script(content, config::ENTRY_POINT_SCRIPT, nullptr);
    return {};
}

} // namespace velmora::shell
