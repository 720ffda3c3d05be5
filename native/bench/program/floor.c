/* The floor of the program benchmark: the least a GTK 3 + WebKitGTK 4.1 program must do to show
 * the same pages. One window of the same inner size with one web view, no menu, no policy,
 * no bridge; the local pages served from the built frontend directory under the same scheme;
 * a page-command channel in the page's own world that carries JSON text both ways and does
 * only the file work (cached_products reads saved.json, cache_products writes the arguments
 * through a temporary file). Ctrl+Shift+O loads the second address, as Velmora's menu does.
 *
 * It draws pages as Velmora does on the machine at hand: where there is no DRM render node, the
 * engine draws them itself (hardware acceleration policy NEVER) rather than compositing through
 * GL in software. --engine-drawing leaves the engine's default drawing; --confined runs the web
 * process in the engine's bubblewrap sandbox, as Velmora's is.
 *
 *   velmora_floor DIST_DIR DATA_DIR FIRST_URL SECOND_URL [--engine-drawing] [--confined]
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <glib/gstdio.h>
#include <string.h>

static const char* dist_dir;
static const char* data_dir;
static const char* second_url;
static WebKitWebView* view;
static gboolean engine_drawing;
static gboolean confined;

static const char ENTRY_POINT[] =
    "Object.defineProperty(window, 'velmoraShell', { value: Object.freeze({ invoke: (cmd, args) =>"
    " window.webkit.messageHandlers.floor.postMessage(String(cmd) + '\\n' +"
    " JSON.stringify(args === undefined ? {} : args)).then(JSON.parse) }) });";

static void serve(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!path || strcmp(path, "") == 0 || strcmp(path, "/") == 0) path = "/index.html";
    char* file = g_build_filename(dist_dir, path, NULL);
    char* contents = NULL;
    gsize size = 0;
    GError* error = NULL;
    if (!g_file_get_contents(file, &contents, &size, &error)) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        g_free(file);
        return;
    }
    const char* type = g_str_has_suffix(path, ".css")  ? "text/css"
                       : g_str_has_suffix(path, ".js") ? "text/javascript"
                                                       : "text/html; charset=utf-8";
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, (gssize)size, g_free);
    webkit_uri_scheme_request_finish(request, stream, (gint64)size, type);
    g_object_unref(stream);
    g_free(file);
}

/* The message is "command\nJSON arguments"; the answer is JSON text. */
static char* answer(const char* message) {
    const char* newline = strchr(message, '\n');
    const char* args = newline ? newline + 1 : "{}";
    const gsize command_length = newline ? (gsize)(newline - message) : strlen(message);
    char* saved = g_build_filename(data_dir, "saved.json", NULL);
    char* result = NULL;
    if (command_length == 15 && strncmp(message, "cached_products", 15) == 0) {
        if (!g_file_get_contents(saved, &result, NULL, NULL))
            result = g_strdup("{\"at\":\"\",\"items\":[]}");
    } else if (command_length == 14 && strncmp(message, "cache_products", 14) == 0) {
        char* temporary = g_build_filename(data_dir, "saved.tmp", NULL);
        if (g_file_set_contents(temporary, args, -1, NULL)) (void)g_rename(temporary, saved);
        g_free(temporary);
    } else if (command_length == 11 && strncmp(message, "app_version", 11) == 0) {
        result = g_strdup("\"1.0.0\"");
    } else if (command_length == 12 && strncmp(message, "scanner_mode", 12) == 0) {
        result = g_strdup("false");
    }
    g_free(saved);
    return result ? result : g_strdup("null");
}

static gboolean on_call(WebKitUserContentManager* content, JSCValue* message,
                        WebKitScriptMessageReply* reply, gpointer unused) {
    (void)content;
    (void)unused;
    char* text = jsc_value_to_string(message);
    char* json = answer(text);
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), json);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    g_free(json);
    g_free(text);
    return TRUE;
}

static gboolean load_second(GtkAccelGroup* group, GObject* window, guint key,
                            GdkModifierType modifiers, gpointer unused) {
    (void)group;
    (void)window;
    (void)key;
    (void)modifiers;
    (void)unused;
    webkit_web_view_load_uri(view, second_url);
    return TRUE;
}

/* Whether the machine has a GPU that GL can draw with: a DRM render node. */
static gboolean has_render_node(void) {
    GDir* dir = g_dir_open("/dev/dri", 0, NULL);
    if (!dir) return FALSE;
    gboolean found = FALSE;
    const char* name;
    while ((name = g_dir_read_name(dir)))
        if (g_str_has_prefix(name, "renderD")) found = TRUE;
    g_dir_close(dir);
    return found;
}

static void activate(GtkApplication* application, gpointer first_url) {
    WebKitWebContext* context = webkit_web_context_get_default();
    /* Before the first web view starts a web process. The local pages are served from this
     * process, so the sandbox needs no path of ours. */
    if (confined) webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_register_uri_scheme(context, "velmora", serve, NULL, NULL);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), "velmora");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-with-reply-received::floor", G_CALLBACK(on_call),
                     NULL);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "floor", NULL);
    WebKitUserScript* script =
        webkit_user_script_new(ENTRY_POINT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
    g_object_unref(content);
    if (!engine_drawing && !has_render_node())
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "Velmora floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
    GtkAccelGroup* accels = gtk_accel_group_new();
    gtk_accel_group_connect(accels, GDK_KEY_o, GDK_CONTROL_MASK | GDK_SHIFT_MASK, 0,
                            g_cclosure_new(G_CALLBACK(load_second), NULL, NULL));
    gtk_window_add_accel_group(GTK_WINDOW(window), accels);
    g_object_unref(accels);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, first_url);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
}

int main(int argc, char** argv) {
    gboolean usage = argc < 5;
    for (int i = 5; i < argc; i++) {
        if (strcmp(argv[i], "--engine-drawing") == 0)
            engine_drawing = TRUE;
        else if (strcmp(argv[i], "--confined") == 0)
            confined = TRUE;
        else
            usage = TRUE;
    }
    if (usage) {
        g_printerr("usage: velmora_floor DIST_DIR DATA_DIR FIRST_URL SECOND_URL"
                   " [--engine-drawing] [--confined]\n");
        return 2;
    }
    dist_dir = argv[1];
    data_dir = argv[2];
    second_url = argv[4];
    GtkApplication* application =
        gtk_application_new("tech.velmora.floor", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), argv[3]);
    const int status = g_application_run(G_APPLICATION(application), 1, argv);
    g_object_unref(application);
    return status;
}
