#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include "platform/qt/Trace.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace x11 {

std::vector<XError>& Connection::errors() {
    static std::vector<XError> collected;
    return collected;
}

int Connection::onError(Display*, XErrorEvent* error) {
    // Kept for the caller to inspect: a window that vanished mid-call is an
    // answer ("no such window"), not a reason to end the program.
    auto& kept = errors();
    if (kept.size() >= 256) kept.erase(kept.begin());  // nobody asked for these: keep the newest
    kept.push_back({error->display, error->serial, error->error_code, error->request_code});
    return 0;
}

namespace {
int onIOError(Display*) {
    std::fprintf(stderr, "Zembrin: lost the connection to the X display; exiting.\n");
    std::_Exit(1);
}
}  // namespace

std::unique_ptr<Connection> Connection::open(const char* name, std::string& reason) {
    Display* display = XOpenDisplay(name);
    if (!display) {
        const char* shown = name ? name : std::getenv("DISPLAY");
        reason = std::string("cannot open the X display ") + (shown && *shown ? shown : "(DISPLAY is not set)");
        return nullptr;
    }
    return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    XSetErrorHandler(&Connection::onError);
    XSetIOErrorHandler(&onIOError);

    int event, error, major, minor;
    hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
    // Raw events reach every client even while another holds a grab only from XI 2.1 on.
    int opcode;
    if (XQueryExtension(display_, "XInputExtension", &opcode, &event, &error)) {
        int xiMajor = 2, xiMinor = 2;
        if (XIQueryVersion(display_, &xiMajor, &xiMinor) == Success && (xiMajor > 2 || xiMinor >= 1))
            xiOpcode_ = opcode;
    }

    if (QCoreApplication::instance()) startReading();
}

void Connection::startReading() {
    if (notifier_ || !QCoreApplication::instance()) return;
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &Connection::pump);
    // A round trip made elsewhere may leave events in Xlib's queue with nothing
    // left on the socket: drain them before the loop sleeps.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (QLength(display_) > 0) pump();
        });
    pump();
}

void Connection::stopReading() {
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) disconnect(dispatcher, nullptr, this, nullptr);
    notifier_.reset();
}

Connection::~Connection() {
    notifier_.reset();
    XCloseDisplay(display_);
}

Window Connection::ownWindow() {
    if (own_ == None) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.event_mask = PropertyChangeMask;
        own_ = XCreateWindow(display_, root_, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                             CWOverrideRedirect | CWEventMask, &attributes);
    }
    return own_;
}

Time Connection::serverTime() {
    // Appending nothing to a property of our own still makes the server announce the change,
    // stamped with its time.
    struct Wanted {
        Window window;
        Atom property;
    } wanted{ownWindow(), atom("_ZEMBRIN_TIME")};
    XChangeProperty(display_, wanted.window, wanted.property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XFlush(display_);
    auto matches = [](Display*, XEvent* e, XPointer arg) -> Bool {
        const auto* w = reinterpret_cast<const Wanted*>(arg);
        return e->type == PropertyNotify && e->xproperty.window == w->window && e->xproperty.atom == w->property;
    };
    // The answer comes within a round trip; a bounded wait all the same, so nothing can hang on it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    XEvent event;
    while (!XCheckIfEvent(display_, &event, matches, reinterpret_cast<XPointer>(&wanted))) {
        if (std::chrono::steady_clock::now() > end) return CurrentTime;
        pollfd socket{ConnectionNumber(display_), POLLIN, 0};
        poll(&socket, 1, 10);
    }
    return event.xproperty.time;
}

Atom Connection::atom(const char* name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) return it->second;
    Atom a = XInternAtom(display_, name, False);
    atoms_.emplace(name, a);
    return a;
}

void Connection::pump() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        const bool cookie = event.type == GenericEvent && XGetEventData(display_, &event.xcookie);
        trace::mark("xevent", event.type, cookie ? event.xcookie.evtype : 0);
        for (auto& listener : listeners_) listener(event);
        if (cookie) XFreeEventData(display_, &event.xcookie);
    }
}

std::vector<XError> Connection::check(const std::function<void()>& requests) {
    // Xlib has one error handler per process, and Qt's xcb plugin replaces ours with one that
    // drops every error. Ours is put back for just these requests and their round trip; everything
    // runs on the input thread, so no other Zembrin request is made meanwhile.
    XSync(display_, False);  // earlier requests' errors go where they always went
    const unsigned long first = NextRequest(display_);
    auto previous = XSetErrorHandler(&Connection::onError);
    requests();
    XSync(display_, False);
    XSetErrorHandler(previous);
    std::vector<XError> taken, others;
    for (const auto& error : errors()) {
        if (error.display != display_)
            others.push_back(error);
        else if (error.serial >= first)
            taken.push_back(error);
    }
    errors().swap(others);
    return taken;
}

}  // namespace x11
