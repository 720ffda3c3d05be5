// Velmora: the desktop store window.

#include "app/app.h"
#include "application.h"
#include "base/fatal.h"
#include "config/identity.h"

#include <string>

// Runs the shell with the app built on it; shell comes first so that it outlives app.
int main() {
    velmora::shell::Application shell;
    velmora::App app(shell);
    if (auto ran = shell.run(app); !ran)
        velmora::die(std::string(velmora::config::PACKAGE_DESCRIPTION) + ": " + ran.error());
    return 0;
}
