/*
 * Turns the argument list into an Options value, strips the same list for an autostart entry, and
 * holds the help text. parseOptions walks from left to right and stops at the first error, leaving
 * earlier choices set, so a caller must test error before using the rest. withoutAutostart works
 * on the raw arguments, not on Options, and has its own list of the options that take a separate
 * value: a new one of that kind belongs in both functions and in usage().
 */
#include "app/Options.h"

#include <string>
#include <variant>

#include "Profiles.h"

namespace zembrin::app {

namespace {

/// The ratio as a profile file's pictureAspect reads it ("W:H", or one number; 0: the window's own),
/// with "WxH" taken for "W:H"; else why not, in the profile file's words.
std::variant<double, std::string> ratio(std::string text) {
    // A colon wins: only text without one has its first x replaced. So "9x20" is parsed as
    // "pictureAspect = 9:20" and gives 9 ÷ 20 = 0.45, while "1x2x3" reaches the parser as "1:2x3".
    if (text.find(':') == std::string::npos)
        if (const auto x = text.find('x'); x != std::string::npos) text[x] = ':';
    // Going through the profile parser holds the option and the file's key to the same rules. Only
    // pictureAspect is taken from the resulting profile.
    const auto parsed = ProfileFile::parse("pictureAspect = " + text, AppProfile::builtIn());
    if (parsed.problem) return parsed.problem->what;
    return parsed.profile.pictureAspect;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // "--name value" or "--name=value"; false (with the error set) when the value is missing.
        std::string value;
        // False has two meanings: the argument is another option (no error), or it is this one
        // without a value (error set). In the second case no later comparison matches either, so
        // the chain runs down to the error test near its end.
        auto takes = [&](const std::string& name, const char* hint) {
            // The "=" is part of the match, so --mirrorx=a is not taken for --mirror. Only the
            // first "=" splits: --mirror=a=b gives "a=b".
            if (a.rfind(name + "=", 0) == 0) {
                value = a.substr(name.size() + 1);
            } else if (a == name) {
                if (i + 1 >= arguments.size()) {
                    options.error = name + " needs " + hint;
                    return false;
                }
                // Steps i past the value, so that the loop does not read it as an option. It is
                // taken whatever it looks like: "--mirror --swipe" sets the class to "--swipe".
                value = arguments[++i];
            } else {
                return false;
            }
            // An empty value, from "--mirror=" or a quoted empty argument, counts as missing.
            if (value.empty()) options.error = name + " needs " + hint;
            return options.error.empty();
        };
        // Neither this nor --version ends the parsing: a bad option later in the list still sets
        // error, which main tests first.
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (takes("--mirror", "a window class, e.g. --mirror scrcpy")) {
            options.mirrorClass = value;
        } else if (takes("--swipe", "drag or scroll")) {
            // Checked here because overrides() in main takes any value other than scroll as drag.
            if (value != "drag" && value != "scroll") {
                options.error = "--swipe takes drag or scroll, not " + value;
                return options;
            }
            options.swipe = value;
        } else if (takes("--phone-ratio", "the phone screen's width:height, e.g. 9:20")) {
            auto read = ratio(value);
            if (auto* why = std::get_if<std::string>(&read)) {
                options.error = "--phone-ratio takes WIDTH:HEIGHT, e.g. 9:20: " + *why;
                return options;
            }
            options.phoneRatio = std::get<double>(read);
        } else if (takes("--autostart", "on or off")) {
            if (value != "on" && value != "off") {
                options.error = "--autostart takes on or off, not " + value;
                return options;
            }
            options.autostart = value == "on";
        } else if (takes("--profile", "a profile's name, e.g. --profile pixel7")) {
            // Only the form of the name is checked here. Whether its file exists is for main to
            // find out, which accepts the built-in name without one.
            if (!ProfileFile::isName(value)) {
                options.error =
                    "--profile takes a profile's name (its file's name without .conf: letters, digits, "
                    "'-', '_', '.'), not " +
                    value;
                return options;
            }
            options.profile = value;
        } else if (a == "--dump-profile") {
            options.dumpProfile = true;
        } else if (a == "--show-points") {
            options.showPoints = true;
        } else if (a == "--calibrate") {
            options.calibrate = true;
        } else if (a == "--no-realtime") {
            options.realtime = false;
        } else if (!options.error.empty()) {
            // Has to follow every takes() call and precede the unknown-option branch: an option
            // whose value is missing arrives here, and would otherwise have its message
            // overwritten by "unknown option".
            return options;
        } else if (a == "--") {
            if (i + 1 >= arguments.size()) {
                options.error = "-- must be followed by the mirroring program's command";
                return options;
            }
            // Replaces the default command with everything that is left, so words after "--" that
            // look like Zembrin's own options are not parsed. The test above keeps the command
            // from being empty, which main relies on when it calls front().
            options.mirrorCommand.assign(arguments.begin() + static_cast<long>(i) + 1, arguments.end());
            break;
        } else {
            options.error = "unknown option " + a;
            return options;
        }
    }
    return options;
}

// For example, "--autostart on --swipe scroll -- scrcpy --autostart" gives "--swipe scroll --
// scrcpy --autostart": the first pair is dropped, the swipe pair is copied whole, and the rest is
// copied unread. The executable is not part of the result; main puts it in front.
std::vector<std::string> withoutAutostart(const std::vector<std::string>& arguments) {
    std::vector<std::string> kept;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--") {  // the mirroring program's own arguments stay whole
            kept.insert(kept.end(), arguments.begin() + static_cast<long>(i), arguments.end());
            break;
        }
        // The separate value goes too, else a stray "on" or "off" would stay in the entry and be
        // refused as an unknown option at login.
        if (a == "--autostart") {
            ++i;
            continue;
        }
        if (a.rfind("--autostart=", 0) == 0) continue;
        if (a == "--calibrate") continue;  // calibrating is for now, not for every login
        // For "--name=value" this one copy is enough. The separate form needs its value copied in
        // the same round, or a value such as "--" would be read as an option in the next.
        kept.push_back(a);
        // An option's value is kept whatever it says.
        if ((a == "--mirror" || a == "--swipe" || a == "--phone-ratio" || a == "--profile") && i + 1 < arguments.size())
            kept.push_back(arguments[++i]);
    }
    return kept;
}

// main prints this on standard output for --help, and on standard error below the message when
// parsing fails. The defaults it names are set in Options (scrcpy, real-time priority asked for),
// so a change there has to be made here as well.
std::string usage() {
    return "Usage: zembrin [--mirror CLASS] [--swipe drag|scroll] [--phone-ratio W:H]\n"
           "               [--profile NAME] [--show-points] [--calibrate] [--no-realtime]\n"
           "               [-- COMMAND [ARGUMENT...]]\n"
           "       zembrin --autostart on|off [OPTIONS] [-- COMMAND [ARGUMENT...]]\n"
           "       zembrin [--profile NAME] [--swipe drag|scroll] [--phone-ratio W:H] --dump-profile\n"
           "\n"
           "Turns the arrow keys, space, F and the mouse's side buttons into a remote\n"
           "control for a short-video app shown in a phone-mirroring window, while that\n"
           "window is in front. Ctrl+Alt+M switches this on and off. A tray item holds\n"
           "the switches; a console beside the mirroring window shows the keys.\n"
           "\n"
           "Options:\n"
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
           "  --profile NAME      use the profile in $XDG_CONFIG_HOME/zembrin/profiles/\n"
           "                      NAME.conf (\"builtin\": the built-in one), and keep\n"
           "                      using it; the menu's \"选择配置\" chooses too\n"
           "  --show-points       mark where Zembrin touches the phone's picture (the\n"
           "                      menu's \"显示触点\" switches this on and off)\n"
           "  --calibrate         drag the touch points where the phone shows its controls,\n"
           "                      try them with the keys, and save them as a profile (the\n"
           "                      menu's \"校准触点…\"); the mirroring window must be in front\n"
           "  --no-realtime       keep the key and gesture thread at ordinary priority.\n"
           "                      By default it asks for the lowest real-time priority\n"
           "                      (directly where allowed, else through rtkit), so that\n"
           "                      other programs do not delay a swipe's steps\n"
           "  --dump-profile      print the profile in use as a profile file, then exit:\n"
           "                      a starting point for one of your own\n"
           "  -- COMMAND ...      how \"打开手机镜像\" starts the mirroring program when it\n"
           "                      is not running; run as given, with no shell, with\n"
           "                      SDL_VIDEODRIVER=x11; default: scrcpy\n"
           "  --autostart on      start Zembrin at login with the other options given here:\n"
           "                      writes $XDG_CONFIG_HOME/autostart/zembrin.desktop, exits\n"
           "  --autostart off     no longer start at login: removes that entry, exits (the\n"
           "                      menu's \"登录时启动\" does the same)\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "Keys, while the mirroring window is in front and interception is on:\n"
           "  Down, side button 8    next episode\n"
           "  Up, side button 9      previous episode\n"
           "  Left, Right tapped     seek back, forward; Left held keeps seeking back\n"
           "  Right held             press and hold on the video until released\n"
           "  Space                  play or pause\n"
           "  F                      clear the screen\n"
           "Keys with Control, Alt, Shift or Super pass through untouched.\n"
           "\n"
           "Needs an X11 display with XTest and XInput 2.1. In a Wayland session Zembrin\n"
           "runs through Xwayland and sees X11 windows only: the mirroring program must\n"
           "run as an X11 client (SDL_VIDEODRIVER=x11 scrcpy).\n"
           "\n"
           "Files:\n"
           "  $XDG_CONFIG_HOME/zembrin/zembrin.ini          the settings (default ~/.config)\n"
           "  $XDG_CONFIG_HOME/zembrin/profiles/NAME.conf   a profile, read again within a\n"
           "                                                second of an edit\n"
           "  $XDG_CONFIG_HOME/autostart/zembrin.desktop    present while it starts at login\n"
           "\n"
           "Exit status: 0 on success, 1 when it cannot run (no X display, no XTest,\n"
           "autostart entry not written), 2 for an option not understood or a --profile\n"
           "naming no file.\n";
}

}  // namespace zembrin::app
