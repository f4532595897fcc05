/*
 * A posted move is clamped to the screen and remembered as a target, then the pointer is compared
 * with the targets at once and, on a miss, from a timer that needs a running Qt event loop.
 * Confirming and reporting are both final: either stops the polling and makes later calls to
 * posted return immediately.
 */
#include <QObject>

#include "platform/x11/XTestCheck.h"

#include <algorithm>
#include <cstdio>

namespace x11 {

namespace {
constexpr int pollMilliseconds = 20;
constexpr size_t maxTargets = 64;
}  // namespace

// The default 500 ms gives 500 / 20 = 25 polls; a grace below 20 ms still gets one.
XTestCheck::XTestCheck(Display* display, Window root, int graceMilliseconds)
    : display_(display), root_(root), maxPolls_(std::max(1, graceMilliseconds / pollMilliseconds)) {
    timer_.setInterval(pollMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

void XTestCheck::posted(int x, int y) {
    if (confirmed_ || reported_) return;
    // The server keeps the pointer on the screen: a move beyond its edge ends at the edge.
    XWindowAttributes screen;
    if (XGetWindowAttributes(display_, root_, &screen)) {
        x = std::clamp(x, 0, std::max(0, screen.width - 1));
        y = std::clamp(y, 0, std::max(0, screen.height - 1));
    }
    if (targets_.size() < maxTargets) targets_.emplace_back(x, y);
    if (pointerAtATarget()) return;
    // A running count is not restarted, so a stream of moves cannot put off the report.
    if (timer_.isActive()) return;
    polls_ = 0;
    timer_.start();
}

bool XTestCheck::pointerAtATarget() {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask;
    if (!XQueryPointer(display_, root_, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    // Any remembered target counts, since an earlier move may arrive after later ones were posted.
    if (std::find(targets_.begin(), targets_.end(), std::pair{rx, ry}) == targets_.end()) return false;
    confirmed_ = true;
    targets_.clear();
    timer_.stop();
    return true;
}

void XTestCheck::poll() {
    // The pointer is checked before counting, so the last poll can still confirm.
    if (pointerAtATarget() || ++polls_ < maxPolls_) return;
    timer_.stop();
    reported_ = true;
    targets_.clear();
    std::fprintf(stderr,
                 "Zembrin: the X server does not carry out the pointer moves Zembrin sends (XTest), so its gestures "
                 "do nothing. On a Wayland desktop, allow remote control of the pointer and keyboard when the system "
                 "asks (Xwayland passes such input through the desktop's permission), or log in to an X11 "
                 "session.\n");
}

}  // namespace x11
