// The guardian lifts the finger when Zembrin dies in a way it cannot handle itself
// (SIGKILL, a crash). The X server keeps an XTest button down after the client that
// pressed it is gone, so a swipe, a seek or a hold cut short that way leaves the
// phone's finger down: mid-drag, or in a long press that never ends, with every
// later mouse move dragging it. The guardian is a process forked while Zembrin still
// has one thread; it holds the read end of a pipe whose write end only Zembrin keeps
// (close-on-exec, so the programs Zembrin starts do not keep it) and waits in read():
// no X connection, no timer. At end of file Zembrin is gone, however it went: the
// guardian connects to the same display, lets go of button 1 on the XTest pointer if
// that device holds it, and exits. An orderly end sends a byte first and the guardian
// exits touching nothing: by then another copy may be the one holding the button.
#pragma once

#include <sys/types.h>

namespace zembrin::app {

class Guardian {
public:
    /// Forks the guardian; only while the process has a single thread. Without a pipe or a fork there
    /// is no guardian, and nothing else changes.
    Guardian();
    /// Zembrin is ending in order and has let go of its buttons: the guardian exits untouched.
    ~Guardian();
    Guardian(const Guardian&) = delete;
    Guardian& operator=(const Guardian&) = delete;

    /// The guardian's process, or -1.
    pid_t pid() const { return pid_; }

private:
    int pipe_ = -1;  // the write end
    pid_t pid_ = -1;
};

}  // namespace zembrin::app
