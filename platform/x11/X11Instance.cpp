#include "platform/x11/X11Instance.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>

namespace x11 {

Instance::Instance(Connection& connection)
    : connection_(connection),
      display_(connection.display()),
      // Selections belong to the display, so the name needs no display number. Anyone who may
      // connect to the display could already type into every window: the only request answered,
      // "show yourself", gives such a client nothing more.
      selection_(connection.atom("_ZEMBRIN_RUNNING")),
      show_(connection.atom("_ZEMBRIN_SHOW")) {
    connection_.addListener([this](XEvent& event) { onEvent(event); });
}

Instance::Claim Instance::claim() {
    const Window own = connection_.ownWindow();
    const Time now = connection_.serverTime();
    // Asking and taking in one step: two copies started together cannot both find it free.
    XGrabServer(display_);
    const Window owner = XGetSelectionOwner(display_, selection_);
    if (owner == None) XSetSelectionOwner(display_, selection_, own, now);
    XUngrabServer(display_);
    XSync(display_, False);
    if (owner == None) {
        owner_ = XGetSelectionOwner(display_, selection_) == own;
        return owner_ ? Claim::first : Claim::noAnswer;
    }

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
