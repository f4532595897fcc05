#include "app/Options.h"

#include <cmath>
#include <cstdlib>

namespace zembrin::app {

namespace {

/// "W:H" (or "WxH") with both sides positive numbers: their ratio.
std::optional<double> ratio(const std::string& text) {
    const auto split = text.find_first_of(":x");
    if (split == std::string::npos) return std::nullopt;
    auto number = [](const std::string& part) -> std::optional<double> {
        if (part.empty()) return std::nullopt;
        char* end = nullptr;
        const double value = std::strtod(part.c_str(), &end);
        if (end != part.c_str() + part.size() || !std::isfinite(value) || value <= 0) return std::nullopt;
        return value;
    };
    auto w = number(text.substr(0, split)), h = number(text.substr(split + 1));
    if (!w || !h) return std::nullopt;
    return *w / *h;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // "--name value" or "--name=value"; false (with the error set) when the value is missing.
        std::string value;
        auto takes = [&](const std::string& name, const char* hint) {
            if (a.rfind(name + "=", 0) == 0) {
                value = a.substr(name.size() + 1);
            } else if (a == name) {
                if (i + 1 >= arguments.size()) {
                    options.error = name + " needs " + hint;
                    return false;
                }
                value = arguments[++i];
            } else {
                return false;
            }
            if (value.empty()) options.error = name + " needs " + hint;
            return options.error.empty();
        };
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (takes("--mirror", "a window class, e.g. --mirror scrcpy")) {
            options.mirrorClass = value;
        } else if (takes("--swipe", "drag or scroll")) {
            if (value != "drag" && value != "scroll") {
                options.error = "--swipe takes drag or scroll, not " + value;
                return options;
            }
            options.swipe = value;
        } else if (takes("--phone-ratio", "the phone screen's width:height, e.g. 9:20")) {
            options.phoneRatio = ratio(value);
            if (!options.phoneRatio) {
                options.error = "--phone-ratio takes WIDTH:HEIGHT with positive numbers, e.g. 9:20, not " + value;
                return options;
            }
        } else if (!options.error.empty()) {
            return options;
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
    return "Usage: zembrin [--mirror CLASS] [--swipe drag|scroll] [--phone-ratio W:H]\n"
           "               [-- COMMAND [ARGUMENT...]]\n"
           "\n"
           "Turns the arrow keys, space, F and the mouse's side buttons into a remote\n"
           "control for a short-video app shown in a phone-mirroring window, while that\n"
           "window is in front. Control+Alt+M switches this on and off.\n"
           "\n"
           "  --mirror CLASS      the mirroring program's window class (WM_CLASS instance\n"
           "                      or class, any case); default: scrcpy\n"
           "  --swipe drag        next/previous episode as a touch fling: the finger drags\n"
           "                      up (or down) the phone's picture; what an Android feed\n"
           "                      follows (default)\n"
           "  --swipe scroll      as a burst of wheel clicks instead, for a mirroring\n"
           "                      program that turns scrolling into swipes\n"
           "  --phone-ratio W:H   the phone screen's proportions (e.g. 9:20). Default: the\n"
           "                      mirroring window's own when Zembrin first sees it, which\n"
           "                      is the phone's as scrcpy opens it. Give it when the window\n"
           "                      was already resized, with black bars, before Zembrin ran.\n"
           "  -- COMMAND ...      how \"打开手机镜像\" starts the mirroring program when it\n"
           "                      is not running; run as given, with no shell; default:\n"
           "                      scrcpy\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "Needs an X11 session (XTest and XInput 2.1). Settings are kept in\n"
           "$XDG_CONFIG_HOME/zembrin/zembrin.ini.\n";
}

}  // namespace zembrin::app
