// The command line: which window class is the mirroring program's, and how to
// start that program when it is not running.
#pragma once

#include <string>
#include <vector>

namespace zembrin::app {

struct Options {
    std::string mirrorClass = "scrcpy";
    std::vector<std::string> mirrorCommand{"scrcpy"};
    bool help = false;
    bool version = false;
    /// Set when the command line cannot be understood.
    std::string error;
};

/// Reads the arguments (argv[0] excluded).
Options parseOptions(const std::vector<std::string>& arguments);
/// The --help text.
std::string usage();

}  // namespace zembrin::app
