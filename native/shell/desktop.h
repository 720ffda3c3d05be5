#pragma once
// The notification and URL-opening facilities: libnotify and GIO's default handlers.

#include "base/result.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string_view>

namespace velmora::shell {

// Connects the program to the notification service; later shows fail with a text until it did.
// A click on a notification (its default action, where the server has actions) runs
// on_click.
void start_notifications(std::function<void()> on_click);
// Shows a desktop notification with the program's icon. Both texts are plain text: the body,
// which servers may read as markup, is escaped. The error is the service's own text. The
// notification is kept until the server closes it, so that its action can arrive.
Status show_notification(std::string_view title, std::string_view body);

// Opens the URL's complete text with the user's default handler for its scheme, through GIO:
// no shell and no command line are involved.
Status open_with_default_handler(std::string_view url);

// Opens a local file with the desktop's application for its type.
void open_file(GtkWindow* window, const std::filesystem::path& file);
// Shows the file selected in the file manager (FileManager1's ShowItems over D-Bus), or where
// no file manager answers, opens its folder.
void show_in_folder(GtkWindow* window, const std::filesystem::path& file);

} // namespace velmora::shell
