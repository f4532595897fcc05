// Whether the X server carries out the input we send through XTest. Xorg and
// Xwayland up to 23.1 do at once; an Xwayland that routes XTest to the
// compositor (through libei, behind a remote-control permission) may drop it.
// The first posted moves are compared with where the pointer went; if it never
// arrives, one message says what to do. Once confirmed, nothing is checked.
#pragma once

#include <QTimer>

#include <X11/Xlib.h>

#include <utility>
#include <vector>

namespace x11 {

class XTestCheck {
public:
    /// grace: how long a posted move may take to arrive (a compositor may carry it out later).
    XTestCheck(Display* display, Window root, int graceMilliseconds = 500);

    /// After posting a pointer move to root coordinates (x, y).
    void posted(int x, int y);
    bool confirmed() const { return confirmed_; }
    bool reported() const { return reported_; }

private:
    bool pointerAtATarget();
    void poll();

    Display* display_;
    Window root_;
    int polls_ = 0;
    int maxPolls_;
    bool confirmed_ = false;
    bool reported_ = false;
    std::vector<std::pair<int, int>> targets_;
    QTimer timer_;
};

}  // namespace x11
