// The command line: which window class is the mirroring program's, how to start
// that program when it is not running, how this run swipes, which profile it
// uses and whether it shows the touch points.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zembrin::app {

struct Options {
    std::string mirrorClass = "scrcpy";
    std::vector<std::string> mirrorCommand{"scrcpy"};
    /// "drag" (a touch fling) or "scroll" (wheel clicks); nothing keeps the profile's.
    std::optional<std::string> swipe;
    /// The phone picture's width ÷ height; nothing takes the window's own when it is first seen.
    std::optional<double> phoneRatio;
    /// The profile to use, stored as the choice; nothing keeps the stored choice.
    std::optional<std::string> profile;
    /// Print the profile in use in the file format and exit.
    bool dumpProfile = false;
    /// Show the touch points over the mirroring window from the start.
    bool showPoints = false;
    /// Start calibrating the touch points on the mirroring window in front.
    bool calibrate = false;
    /// Ask for real-time priority for the input thread (--no-realtime: do not).
    bool realtime = true;
    bool help = false;
    bool version = false;
    /// --autostart on|off: write or remove the autostart entry, then exit.
    std::optional<bool> autostart;
    /// Set when the command line cannot be understood.
    std::string error;
};

/// Reads the arguments (argv[0] excluded).
Options parseOptions(const std::vector<std::string>& arguments);
/// The arguments less any --autostart: what an autostart entry passes on.
std::vector<std::string> withoutAutostart(const std::vector<std::string>& arguments);
/// The --help text.
std::string usage();

}  // namespace zembrin::app
