// In a Wayland session the mirroring program may show a native Wayland window,
// which no X11 client can see or drive: Zembrin would watch an empty X11 desktop
// while the user looks at the window. When the program runs but no X11 window of
// its class exists while no X11 window is in front, one message per process says
// what to do.
#pragma once

#include <QTimer>

#include <set>
#include <string>

#include "platform/x11/X11Windows.h"

namespace x11 {

class NativeWindowCheck {
public:
    /// program: the mirroring program's command, compared by name with running processes.
    NativeWindowCheck(Windows& windows, std::string program);

    /// Looks now; the process found running without an X11 window (and says so once), or 0.
    int check();

private:
    Windows& windows_;
    std::string name_;
    std::set<int> reported_;
    QTimer later_;  // a program just started may map its window a little later
};

}  // namespace x11
