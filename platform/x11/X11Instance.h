// One copy of Zembrin per display. The first copy owns a selection on the
// display; a later start finds it owned, asks the owner to show itself, and
// ends. The owner answers that one request and refuses any other.
#pragma once

#include "platform/x11/X11Connection.h"  // Qt's headers before Xlib's macros

#include <functional>
#include <optional>

namespace x11 {

class Instance {
public:
    explicit Instance(Connection& connection);

    enum class Claim {
        first,     // this copy now owns the display
        shown,     // another copy has it and is showing itself
        noAnswer,  // another copy has it but did not answer (stopped or hung)
    };
    /// Takes the display for this copy, or asks the copy that has it to show itself.
    Claim claim();
    /// Runs, on the main thread, each time a later start asks this copy to show itself (at once
    /// when one asked before the handler was set).
    void onShowRequest(std::function<void()> handler);
    /// After a claim that found another copy: its process id, as that copy wrote it, if any.
    std::optional<long> otherPid();
    /// Lets go of the display (the program is ending), so that a new start is not sent to this copy.
    void release();

private:
    void onEvent(XEvent& event);

    Connection& connection_;
    Display* display_;
    Atom selection_;
    Atom show_;
    Atom pid_;
    Window other_ = None;  // the copy that had the display when this one claimed it
    bool owner_ = false;
    bool asked_ = false;  // asked before a handler was set
    std::function<void()> showHandler_;
};

}  // namespace x11
