#include "platform/x11/X11Instance.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace x11 {

Instance::Instance(Connection& connection)
    : connection_(connection),
      display_(connection.display()),
      // Selections belong to the display, so the name needs no display number. Anyone who may
      // connect to the display could already type into every window: the only request answered,
      // "show yourself", gives such a client nothing more.
      selection_(connection.atom("_ZEMBRIN_RUNNING")),
      show_(connection.atom("_ZEMBRIN_SHOW")),
      pid_(connection.atom("_ZEMBRIN_PID")) {
    connection_.addListener([this](XEvent& event) { onEvent(event); });
}

Instance::Claim Instance::claim() {
    const Window own = connection_.ownWindow();
    // A later start that gets no answer names this process, so the user can tell which to continue or end.
    const long pid = getpid();
    XChangeProperty(display_, own, pid_, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid),
                    1);
    const Time now = connection_.serverTime();
    // Asking and taking in one step: two copies started together cannot both find it free.
    XGrabServer(display_);
    const Window owner = XGetSelectionOwner(display_, selection_);
    if (owner == None) XSetSelectionOwner(display_, selection_, own, now);
    XUngrabServer(display_);
    XSync(display_, False);
    if (owner == None) {
        owner_ = XGetSelectionOwner(display_, selection_) == own;
        if (!owner_) other_ = XGetSelectionOwner(display_, selection_);
        return owner_ ? Claim::first : Claim::noAnswer;
    }
    other_ = owner;

    const Atom answer = connection_.atom("_ZEMBRIN_SHOWN");
    XConvertSelection(display_, selection_, show_, answer, own, now);
    XFlush(display_);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        XEvent event;
        if (XCheckTypedWindowEvent(display_, own, SelectionNotify, &event))
            return event.xselection.property == answer ? Claim::shown : Claim::noAnswer;
        pollfd socket{ConnectionNumber(display_), POLLIN, 0};
        poll(&socket, 1, 20);
    }
    return Claim::noAnswer;
}

std::optional<long> Instance::otherPid() {
    if (other_ == None) return std::nullopt;
    std::optional<long> pid;
    connection_.check([&] {  // the other copy may have ended meanwhile: its window is gone then
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, other_, pid_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            type == XA_CARDINAL && format == 32 && count == 1)
            pid = *reinterpret_cast<const long*>(data);
        if (data) XFree(data);
    });
    return pid;
}

void Instance::onShowRequest(std::function<void()> handler) {
    showHandler_ = std::move(handler);
    if (asked_ && showHandler_) showHandler_();
    asked_ = false;
}

void Instance::release() {
    if (!owner_) return;
    owner_ = false;
    XSetSelectionOwner(display_, selection_, None, CurrentTime);
    XFlush(display_);
}

void Instance::onEvent(XEvent& event) {
    if (event.type == SelectionClear && event.xselectionclear.selection == selection_) {
        owner_ = false;  // taken from us: later starts are answered by whoever took it
        return;
    }
    if (event.type != SelectionRequest || event.xselectionrequest.selection != selection_) return;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display_;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // Nothing but "show yourself" is accepted, and nothing in the request is read beyond its name.
    const bool accepted = owner_ && request.target == show_ && request.property != None;
    reply.xselection.property = accepted ? request.property : None;
    connection_.check([&] {
        if (accepted)
            XChangeProperty(display_, request.requestor, request.property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(""), 0);
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    });  // a requestor gone meanwhile is no error of ours
    if (!accepted) return;
    if (showHandler_)
        showHandler_();
    else
        asked_ = true;  // asked while this copy was still starting
}

}  // namespace x11
