// Comparing what the program posted with a table of expected steps; a mismatch
// prints both timelines side by side.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/SimDesktop.h"

namespace sim {

/// One expected step. kind: 'D' left down, 'U' left up, 'G' left dragged, 'S' scroll, 'W' warp.
struct Step {
    double time;
    char kind;
    double x = 0;
    double y = 0;
    int delta = 0;  // scroll only
};

/// Empty when `actual` matches `expected` (times within 1 µs, points within 0.001); else a side-by-side report.
std::string compareTimeline(const std::vector<Posted>& actual, const std::vector<Step>& expected);

/// Empty when the posted stream is one finger's: down, moves, up, with no second down while it is down,
/// no move or up while it is up, and no warp while it is down except to the point of the finger's next
/// event (a warp is a move on a real server); else what broke it, with the stream.
std::string fingerProblem(const std::vector<Posted>& posted);

/// One line per posted event, for messages.
std::string describe(const Posted& posted);

}  // namespace sim
