#include "app/Options.h"

namespace zembrin::app {

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "--mirror" || a.rfind("--mirror=", 0) == 0) {
            std::string value;
            if (a == "--mirror") {
                if (i + 1 >= arguments.size()) {
                    options.error = "--mirror needs a window class, e.g. --mirror scrcpy";
                    return options;
                }
                value = arguments[++i];
            } else {
                value = a.substr(9);
            }
            if (value.empty()) {
                options.error = "--mirror needs a window class, e.g. --mirror scrcpy";
                return options;
            }
            options.mirrorClass = value;
        } else if (a == "--") {
            if (i + 1 >= arguments.size()) {
                options.error = "-- must be followed by the mirroring program's command";
                return options;
            }
            options.mirrorCommand.assign(arguments.begin() + static_cast<long>(i) + 1, arguments.end());
            break;
        } else {
            options.error = "unknown option " + a;
            return options;
        }
    }
    return options;
}

std::string usage() {
    return "Usage: zembrin [--mirror CLASS] [-- COMMAND [ARGUMENT...]]\n"
           "\n"
           "Turns the arrow keys, space, F and the mouse's side buttons into a remote\n"
           "control for a short-video app shown in a phone-mirroring window, while that\n"
           "window is in front. Control+Alt+M switches this on and off.\n"
           "\n"
           "  --mirror CLASS   the mirroring program's window class (WM_CLASS instance or\n"
           "                   class, any case); default: scrcpy\n"
           "  -- COMMAND ...   how the menu's \"打开 iPhone 镜像\" starts the mirroring\n"
           "                   program when it is not running; run as given, with no\n"
           "                   shell; default: scrcpy\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "Needs an X11 session (XTest and XInput 2.1). Settings are kept in\n"
           "$XDG_CONFIG_HOME/zembrin/zembrin.ini.\n";
}

}  // namespace zembrin::app
