// Velmora: the desktop store window.

#include "app/startup.h"
#include "commands/page_commands.h"
#include "gtk_shell.h"
#include "menu/menu_actions.h"

int main() {
    velmora::shell::GtkShell shell;
    velmora::start_program(
        shell, {velmora::commands::handle_page_command, velmora::menu::handle_menu_event});
    return 0;
}
