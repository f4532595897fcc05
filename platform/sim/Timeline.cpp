/*
 * Turns recorded pointer events into one-letter steps, so that posted events and expected steps
 * share one text form and one comparison. compareTimeline pairs the two lists by index and builds
 * a report only when they differ. fingerProblem needs no expected table: it replays the stream
 * with a single down flag and stops at the first event that breaks the order.
 */
#include "platform/sim/Timeline.h"

#include <cmath>
#include <cstdio>

namespace sim {

namespace {
char kindOf(const Posted& p) {
    switch (p.kind) {
        case Posted::Kind::scroll: return 'S';
        case Posted::Kind::warp: return 'W';
        case Posted::Kind::finger:
            switch (p.finger) {
                case platform::FingerEvent::down: return 'D';
                case platform::FingerEvent::up: return 'U';
                case platform::FingerEvent::move: return 'G';
            }
    }
    return '?';
}

std::string describeStep(const Step& s) {
    char buffer[96];
    if (s.kind == 'S')
        std::snprintf(buffer, sizeof buffer, "%8.3f S delta %d", s.time, s.delta);
    else
        std::snprintf(buffer, sizeof buffer, "%8.3f %c (%.3f, %.3f)", s.time, s.kind, s.x, s.y);
    return buffer;
}

bool matches(const Posted& p, const Step& s) {
    // Times and coordinates are doubles, so they are compared within a tolerance: 0.2850004 s
    // matches 0.285 s, 0.285002 s does not.
    if (std::fabs(p.time - s.time) > 1e-6 || kindOf(p) != s.kind) return false;
    // A scroll's point is just where the cursor was, so only its delta counts.
    if (s.kind == 'S') return p.delta == s.delta;
    return std::fabs(p.point.x - s.x) < 1e-3 && std::fabs(p.point.y - s.y) < 1e-3;
}
}  // namespace

std::string describe(const Posted& p) {
    Step s{p.time, kindOf(p), p.point.x, p.point.y, p.delta};
    return describeStep(s);
}

std::string compareTimeline(const std::vector<Posted>& actual, const std::vector<Step>& expected) {
    // Differing lengths already mean a mismatch, and the loop, guarded by same, then never indexes
    // past the shorter list.
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) same = matches(actual[i], expected[i]);
    if (same) return {};
    std::string report = "   expected                          | actual\n";
    std::size_t rows = std::max(actual.size(), expected.size());
    for (std::size_t i = 0; i < rows; ++i) {
        std::string left = i < expected.size() ? describeStep(expected[i]) : "";
        std::string right = i < actual.size() ? describe(actual[i]) : "";
        // With 3 posted and 2 expected steps, row 2 has an empty left side and is marked with "!".
        bool ok = i < expected.size() && i < actual.size() && matches(actual[i], expected[i]);
        left.resize(36, ' ');
        report += (ok ? "   " : " ! ") + left + "| " + right + "\n";
    }
    return report;
}

std::string fingerProblem(const std::vector<Posted>& posted) {
    bool down = false;
    for (std::size_t i = 0; i < posted.size(); ++i) {
        const Posted& p = posted[i];
        const char kind = kindOf(p);
        std::string why;
        if (kind == 'D' && down) why = "a second down while the finger is down";
        if ((kind == 'G' || kind == 'U') && !down) why = "a move or up while the finger is up";
        if (kind == 'W' && down) {
            // Only the immediately following event can excuse the warp, and its point must be
            // exactly equal, with no tolerance.
            const bool toNext =
                i + 1 < posted.size() && posted[i + 1].kind == Posted::Kind::finger && posted[i + 1].point == p.point;
            if (!toNext) why = "a warp while the finger is down";
        }
        if (!why.empty()) {
            std::string report = why + " at event " + std::to_string(i) + ":\n";
            for (std::size_t k = 0; k < posted.size(); ++k)
                report += (k == i ? "> " : "  ") + describe(posted[k]) + "\n";
            return report;
        }
        // Updated after the checks, which need the state before this event.
        if (kind == 'D') down = true;
        if (kind == 'U') down = false;
    }
    return {};
}

}  // namespace sim
