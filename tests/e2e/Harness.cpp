/*
 * Drives end-to-end tests on an X display: it opens windows and a notification area of its own,
 * injects input, runs the programs under test and reads back what they did. Target, TrayHost and
 * Phone each hand a connection or pipe to a background thread, which stores results that the
 * test's thread collects through getters and timed waits. Where that thread owns a connection, the
 * other methods open a short-lived one instead of sharing it. Input sends fake events and asks the
 * server about focus and key grabs, and Zembrin relies on those grab probes to tell when its
 * process is ready. Waits poll until a deadline, and destructors stop a thread or process before
 * releasing what it uses.
 */
#include "Harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "XServer.h"
#include "platform/qt/PromptWakeUps.h"

#ifndef ZEMBRIN_BINARY
#error "ZEMBRIN_BINARY must name the program under test"
#endif
#ifndef ZEMBRIN_PHONE_BINARY
#error "ZEMBRIN_PHONE_BINARY must name the stand-in phone"
#endif

namespace e2e {

// Seconds on the steady clock, which wall clock changes do not move. Received events and phone
// states are stamped with it too, so their times can be subtracted from one another; the value has
// no meaning as a date.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// ------------------------------------------------------------------ Target

Target::Target(const char* windowClass, int x, int y, int width, int height, long pid)
    : display_(XOpenDisplay(nullptr)) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, 0, 0xffffff);
    // The same string serves as both instance name and class name, so findWindow matches it
    // through either field.
    XClassHint hint{const_cast<char*>(windowClass), const_cast<char*>(windowClass)};
    XSetClassHint(display_, window_, &hint);
    XStoreName(display_, window_, windowClass);
    // Keep the requested position: tell the window manager the program chose it.
    XSizeHints size{};
    size.flags = USPosition | USSize;
    size.x = x, size.y = y, size.width = width, size.height = height;
    XSetWMNormalHints(display_, window_, &size);
    // A pid of zero names this process as the owner; another value makes the window pass for that
    // program's. It stays a long because Xlib reads format 32 property data as an array of longs,
    // whatever their width.
    if (!pid) pid = getpid();
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    // Focus changes too, though nothing here reads them: a mirroring program's window listens for them
    // (SDL's windows, scrcpy's, do), so the server wakes its program for each grab that comes and goes.
    XSelectInput(display_, window_,
                 KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     StructureNotifyMask | FocusChangeMask);
    XMapWindow(display_, window_);
    XSync(display_, False);
    // Started last: the constructor has used display_ up to here, and from now on the thread reads
    // it.
    thread_ = std::thread([this] { run(); });
}

// The join must come before the window and the connection go, since run() uses display_ until it
// sees stop_. That takes about 5 ms at most when no events arrive, the length of its poll.
Target::~Target() {
    stop_ = true;
    thread_.join();
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

void Target::run() {
    // Prompt wake-ups, as Zembrin's input thread asks: the times recorded are then
    // the senders' more than this thread's own scheduling.
    qtplatform::preferPromptWakeUps();
    // This thread alone reads the connection until the destructor joins it.
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    while (!stop_) {
        // XPending also counts events Xlib has already read into its queue, which poll on the
        // socket would not report. Polling first could therefore leave a queued event waiting.
        if (XPending(display_) == 0) {
            poll(&fd, 1, 5);
            continue;
        }
        XEvent event;
        XNextEvent(display_, &event);
        // Stamped as soon as the event is out of the queue, before the lock, so that a reader
        // copying the list does not delay the recorded time.
        const double at = now();
        Received r{at, event.type, 0, 0, 0};
        switch (event.type) {
            case KeyPress:
            case KeyRelease: r.detail = event.xkey.keycode; break;
            case ButtonPress:
            case ButtonRelease:
                r.detail = event.xbutton.button;
                r.x = event.xbutton.x;
                r.y = event.xbutton.y;
                break;
            case MotionNotify:
                r.x = event.xmotion.x;
                r.y = event.xmotion.y;
                break;
            // Other events, such as the focus and structure changes selected above, are taken off
            // the queue but not recorded.
            default: continue;
        }
        std::lock_guard lock(mutex_);
        received_.push_back(r);
    }
}

// Returns a copy made under the lock, so the caller can walk it while the thread goes on
// appending.
std::vector<Received> Target::received() {
    std::lock_guard lock(mutex_);
    return received_;
}

void Target::clear() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

// The predicate gets a fresh copy of the whole list every 2 ms, with no lock held, so it may take
// its time or call other methods. It sees everything since the last clear(), not only new events.
// The check after the loop catches an event that came during the last sleep, and gives a wait of
// zero seconds one look.
bool Target::waitFor(const std::function<bool(const std::vector<Received>&)>& done, double seconds) {
    const double end = now() + seconds;
    while (now() < end) {
        if (done(received())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done(received());
}

void Target::geometry(int& x, int& y, int& width, int& height) {
    Display* d = XOpenDisplay(nullptr);  // the recording thread owns display_
    XWindowAttributes attributes;
    XGetWindowAttributes(d, window_, &attributes);
    Window child;
    // The window's own attributes give its position relative to its parent, which is the manager's
    // frame once it has been reparented. Translating its corner 0,0 to the root gives the place on
    // the screen.
    XTranslateCoordinates(d, window_, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    XCloseDisplay(d);
}

void Target::moveResize(int x, int y, int width, int height) {
    Display* d = XOpenDisplay(nullptr);
    XMoveResizeWindow(d, window_, x, y, width, height);
    XSync(d, False);
    XCloseDisplay(d);
    // The window manager answers the request asynchronously.
    for (int i = 0; i < 200; ++i) {
        int gx, gy, gw, gh;
        geometry(gx, gy, gw, gh);
        if (gw == width && gh == height) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// ---------------------------------------------------------------- TrayHost

namespace {
// Xlib's default error handler ends the process, so this one lets a failed request show only
// through its return value.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

/// A connection of its own on which a window that has just gone is no fatal error.
struct Peek {
    // The error handler belongs to the whole process, not to this connection, so errors on other
    // connections are ignored too while a Peek lives. Peeks must end in the reverse order of their
    // making to put the right handler back.
    Peek() : display(XOpenDisplay(nullptr)), previous(XSetErrorHandler(ignoreErrors)) {}
    ~Peek() {
        // Errors arrive asynchronously. This round trip draws out any still on their way while
        // they are ignored; after the restore they would reach the previous handler.
        XSync(display, False);
        XSetErrorHandler(previous);
        XCloseDisplay(display);
    }
    Display* display;
    XErrorHandler previous;
};

// Takes a colour as 0xRRGGBB and publishes it for all four states. The array is of longs because
// Xlib expects that for format 32.
void stateColours(Display* display, Window window, unsigned long foreground) {
    // Foreground, error, warning, success: 16 bits per channel.
    long colours[12] = {};
    for (int i = 0; i < 12; i += 3) {
        // Multiplying by 257 repeats the byte in both halves of the 16 bits, so the full range is
        // covered: 0xff becomes 65535 and 0x80 becomes 128 * 257 = 32896, or 0x8080.
        colours[i] = ((foreground >> 16) & 0xff) * 257;
        colours[i + 1] = ((foreground >> 8) & 0xff) * 257;
        colours[i + 2] = (foreground & 0xff) * 257;
    }
    XChangeProperty(display, window, XInternAtom(display, "_NET_SYSTEM_TRAY_COLORS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(colours), 12);
}
}  // namespace

TrayHost::TrayHost(unsigned long background, std::optional<unsigned long> foreground)
    : display_(XOpenDisplay(nullptr)) {
    const Window root = DefaultRootWindow(display_);
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from framing or moving the strip, so it stays at
    // 1080,0 as asked.
    attributes.override_redirect = True;
    attributes.background_pixel = background;
    attributes.event_mask = SubstructureNotifyMask | StructureNotifyMask;
    // A panel strip along the top right, as a desktop panel's notification area.
    window_ = XCreateWindow(display_, root, 1080, 0, 200, 32, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    long orientation = 0;  // horizontal
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_SYSTEM_TRAY_ORIENTATION", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&orientation), 1);
    // Orientation and colours are set before the selection is claimed, so a client that finds the
    // tray through its owner can already read them. Without a foreground the property is left out
    // altogether.
    if (foreground) stateColours(display_, window_, *foreground);
    XMapRaised(display_, window_);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
    const Atom selection = XInternAtom(display_, name.c_str(), False);
    // Owning this per-screen selection is what makes the window the tray: clients look up the
    // owner and send their dock requests to it.
    XSetSelectionOwner(display_, selection, window_, CurrentTime);
    // The MANAGER message tells clients already running that a tray has appeared; without it they
    // would have to look for the selection's owner again. It goes to those that select
    // StructureNotify on the root.
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(display_, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(window_);
    XSendEvent(display_, root, False, StructureNotifyMask, &manager);
    XSync(display_, False);
    thread_ = std::thread([this] { run(); });
}

// As with Target, the thread must have ended before its connection is closed.
TrayHost::~TrayHost() {
    stop_ = true;
    thread_.join();
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

// Serves dock requests until the destructor sets stop_. Each icon goes to the same spot in the
// strip, and icon_ names the one docked last.
void TrayHost::run() {
    const Atom opcode = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
    const Atom xembed = XInternAtom(display_, "_XEMBED", False);
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    while (!stop_) {
        if (XPending(display_) == 0) {
            poll(&fd, 1, 5);
            continue;
        }
        XEvent event;
        XNextEvent(display_, &event);
        // SYSTEM_TRAY_REQUEST_DOCK: take the icon in, tell it so (XEMBED_EMBEDDED_NOTIFY), show it.
        if (event.type != ClientMessage || event.xclient.message_type != opcode || event.xclient.data.l[1] != 0)
            continue;
        const Window icon = static_cast<Window>(event.xclient.data.l[2]);
        XReparentWindow(display_, icon, window_, 4, 4);
        // Zeroing the event matters: data.l[1] stays 0, which is the XEMBED_EMBEDDED_NOTIFY code,
        // and data.l[3] names the embedder.
        XEvent notify{};
        notify.xclient.type = ClientMessage;
        notify.xclient.window = icon;
        notify.xclient.message_type = xembed;
        notify.xclient.format = 32;
        notify.xclient.data.l[0] = CurrentTime;
        notify.xclient.data.l[3] = static_cast<long>(window_);
        // With an empty event mask the server delivers the message to the client that created the
        // icon window, whatever events it selected.
        XSendEvent(display_, icon, False, NoEventMask, &notify);
        XMapRaised(display_, icon);
        XSync(display_, False);
        // Published only after the sync, when the server has handled the reparenting and mapping,
        // so waitIcon does not look at an icon that is still being docked.
        icon_ = icon;
    }
}

// Returns the icon once it is viewable, meaning that it and its ancestors are mapped, or 0 at the
// deadline. The icon may vanish between the dock and this look, hence the Peek, under which the
// attributes call just fails.
XID TrayHost::waitIcon(double seconds) {
    const double end = now() + seconds;
    while (now() < end) {
        if (XID icon = icon_) {
            Peek peek;
            XWindowAttributes a{};
            if (XGetWindowAttributes(peek.display, icon, &a) && a.map_state == IsViewable) return icon;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// Gives root coordinates, fit for Input::moveTo. A borderless 24 by 24 icon at 4,4 in the strip at
// 1080,0 has its centre at 1080 + 4 + 12 = 1096 and 0 + 4 + 12 = 16. Call it after waitIcon has
// returned an icon.
void TrayHost::iconCentre(int& x, int& y) {
    Peek peek;
    XWindowAttributes a{};
    XGetWindowAttributes(peek.display, icon_, &a);
    Window child;
    XTranslateCoordinates(peek.display, icon_, DefaultRootWindow(peek.display), a.width / 2, a.height / 2, &x, &y,
                          &child);
}

// Pixels come row by row, so the one at column c of row r is at r * width + c. The result is empty
// if the icon is gone, in which case width is left untouched, or if the screen could not be read.
std::vector<unsigned long> TrayHost::iconPixels(int& width) {
    std::vector<unsigned long> pixels;
    Peek peek;
    Display* d = peek.display;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, icon_, &a)) return pixels;
    // What the screen shows over the icon, its background included.
    int x, y;
    Window child;
    XTranslateCoordinates(d, icon_, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    // Read from the root rather than from the icon, since AllPlanes on the root gives what is
    // visible there; the mask below keeps the 24 colour bits and drops whatever a deeper visual
    // holds above them.
    if (XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, a.width, a.height, AllPlanes, ZPixmap)) {
        for (int row = 0; row < a.height; ++row)
            for (int column = 0; column < a.width; ++column) pixels.push_back(XGetPixel(image, column, row) & 0xffffff);
        XDestroyImage(image);
    }
    width = a.width;
    return pixels;
}

void TrayHost::setForeground(unsigned long foreground) {
    Display* d = XOpenDisplay(nullptr);  // the host's thread owns display_
    stateColours(d, window_, foreground);
    XSync(d, False);
    XCloseDisplay(d);
}

// ------------------------------------------------------------------- Input

Input::Input() : display_(XOpenDisplay(nullptr)) {}
Input::~Input() { XCloseDisplay(display_); }

// Names are keysym names without the XK_ prefix, such as "Down" or "m". The result is 0 if the
// name is unknown or no key carries it.
unsigned Input::keycode(const char* name) { return XKeysymToKeycode(display_, XStringToKeysym(name)); }

// Sends one half of a keystroke: the key stays down for the server until a second call releases
// it. The sync returns once the server has handled the request, though the clients may not have
// read their events yet.
void Input::key(const char* name, bool down) {
    XTestFakeKeyEvent(display_, keycode(name), down, CurrentTime);
    XSync(display_, False);
}

void Input::button(unsigned button, bool down) {
    XTestFakeButtonEvent(display_, button, down, CurrentTime);
    XSync(display_, False);
}

void Input::moveTo(int x, int y) {
    // Screen -1 means the screen the pointer is on. The last argument of the XTest calls is a
    // delay in milliseconds, and CurrentTime is 0, so the event is sent at once.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
}

void Input::cursor(int& x, int& y) {
    Window root, child;
    int wx, wy;
    unsigned mask;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
}

// Asks the manager to activate the window and waits for proof, with up to 400 looks 5 ms apart, so
// about two seconds. The request is repeated every 20 looks, roughly every 100 ms. Success needs
// three things together: the window is named active, it is viewable, and it is in the manager's
// client list.
bool Input::activate(XID window) {
    const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    for (int i = 0; i < 400; ++i) {
        // Asked again now and then: a window the manager has not taken on yet is not activated.
        if (i % 20 == 0) {
            XEvent message{};
            message.xclient.type = ClientMessage;
            message.xclient.window = window;
            message.xclient.message_type = active;
            message.xclient.format = 32;
            message.xclient.data.l[0] = 2;
            // The window manager is the client that selects SubstructureRedirect on the root, so
            // this mask is what brings the request to it.
            XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &message);
            XSync(display_, False);
        }
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, DefaultRootWindow(display_), active, 0, 1, False, XA_WINDOW, &type, &format, &n,
                           &after, &data);
        // Format 32 data comes back as an array of unsigned long, so the window id is read at that
        // width and not as 32 bits.
        bool done = data && n == 1 && *reinterpret_cast<unsigned long*>(data) == window;
        if (data) XFree(data);
        // A new window may have a closed one's id, which the manager may still name as active:
        // it counts once the manager has taken it on and it is shown.
        XWindowAttributes attributes;
        done = done && XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
        if (done) {
            XGetWindowProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "_NET_CLIENT_LIST", False),
                               0, 1024, False, XA_WINDOW, &type, &format, &n, &after, &data);
            auto* clients = reinterpret_cast<unsigned long*>(data);
            done = data && std::find(clients, clients + n, window) != clients + n;
            if (data) XFree(data);
        }
        if (done) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

namespace {
// Shared by the handler and the probe because an Xlib error handler takes no user data. Only one
// probe may run at a time.
bool grabRefused = false;
int noteRefusal(Display*, XErrorEvent* error) {
    // BadAccess is the server's answer when another client already holds the same key and
    // modifiers on that window. Other errors, such as a window that has gone, are swallowed and do
    // not count as a grab.
    if (error->error_code == BadAccess) grabRefused = true;
    return 0;
}
}  // namespace

// Returns 0 if the property is missing or empty, so a display without an active window reads as no
// window.
XID activeWindow(Display* display) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1,
                       False, XA_WINDOW, &type, &format, &n, &after, &data);
    const XID active = data && n == 1 ? *reinterpret_cast<unsigned long*>(data) : 0;
    if (data) XFree(data);
    return active;
}

// Asks the server itself, not the window manager, so the answer can differ from activeWindow. It
// may also be None or PointerRoot, which are not windows.
XID inputFocus(Display* display) {
    Window window;
    int revert;
    XGetInputFocus(display, &window, &revert);
    return window;
}

// The qualified name is needed: inside the class, the bare one would find this member, which takes
// no display.
XID Input::activeWindow() { return e2e::activeWindow(display_); }

// There is no request that lists grabs, so this tries to take the key itself and sees whether the
// server refuses. The modifiers must match the other grab's: Ctrl+Alt+m is not found by asking for
// plain m. A window of 0 probes the root.
bool Input::keyGrabbedByOthers(const char* name, unsigned modifiers, XID window) {
    grabRefused = false;
    auto previous = XSetErrorHandler(noteRefusal);
    const Window root = DefaultRootWindow(display_);
    // A grab may sit on the window or on any window holding it up to its top-level (a manager's frame):
    // try each, so that the probe does not depend on where Zembrin chose to grab.
    Window on = window ? window : root;
    for (;;) {
        XGrabKey(display_, keycode(name), modifiers, on, False, GrabModeAsync, GrabModeAsync);
        // The refusal comes back as an asynchronous error, so grabRefused means nothing until this
        // round trip is done.
        XSync(display_, False);
        // Frees the key at once if the probe got it, or the test would itself swallow the key.
        // After a refusal it does nothing, since a client can release only its own grabs.
        XUngrabKey(display_, keycode(name), modifiers, on);
        XSync(display_, False);
        if (grabRefused || on == root) break;
        Window parent = None, treeRoot, *children = nullptr;
        unsigned count = 0;
        const bool known = XQueryTree(display_, on, &treeRoot, &parent, &children, &count);
        if (children) XFree(children);
        // The climb ends at the top-level window, so for a window below the root, a grab on the
        // root itself is not looked for.
        if (!known || parent == root || parent == None) break;
        on = parent;
    }
    XSetErrorHandler(previous);
    return grabRefused;
}

// ----------------------------------------------------------------- Zembrin

Zembrin::Zembrin(const std::vector<std::string>& extraArguments, const std::vector<std::string>& settings,
                 const std::vector<std::pair<std::string, std::string>>& files) {
    // Each run gets a fresh directory as its configuration home, so runs share neither settings
    // nor output. mkdtemp writes the real name over the X characters, which is why the pattern is
    // a writable array.
    char pattern[] = "/tmp/zembrin-e2e-XXXXXX";
    config_ = mkdtemp(pattern);
    std::filesystem::create_directories(config_ + "/zembrin");
    {
        std::ofstream ini(config_ + "/zembrin/zembrin.ini");
        ini << "[General]\nonboarded=true\n";
        for (const auto& line : settings) ini << line << "\n";
    }
    // Paths are relative to the configuration home, and missing parent directories are made. Being
    // written after the settings, an entry for zembrin/zembrin.ini would replace them.
    for (const auto& [path, text] : files) {
        std::filesystem::create_directories(std::filesystem::path(config_ + "/" + path).parent_path());
        std::ofstream(config_ + "/" + path) << text;
    }
    outputFile_ = config_ + "/output.txt";
    std::vector<std::string> argv{ZEMBRIN_BINARY, "--mirror", "zembrin-target"};
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
    pid_ = testx::spawn(argv, {"XDG_CONFIG_HOME=" + config_}, outputFile_);
}

// A pid of -1 means that stop() or waitExit() has already collected the process; signalling the
// old number could hit an unrelated one. The process goes first, so that it cannot write into the
// directory while it is being removed.
Zembrin::~Zembrin() {
    if (pid_ > 0) testx::stop(pid_, SIGKILL);
    std::filesystem::remove_all(config_);
}

// Takes a grab of Ctrl+Mod1+m held by another client as the sign that the program is up. An exit
// during the wait ends it early with false, without sitting out the deadline.
bool Zembrin::waitReady(Input& input, double seconds) {
    const double end = now() + seconds;
    while (now() < end) {
        if (input.keyGrabbedByOthers("m", ControlMask | Mod1Mask)) return true;
        if (testx::waitExit(pid_, std::chrono::milliseconds(0))) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits until the plain Down key on the active window, or on a window holding it, is grabbed or
// free, as claiming asks. The active window is looked up anew on each pass, so a change of focus
// during the wait is followed.
bool Zembrin::waitClaiming(Input& input, bool claiming, double seconds) {
    const double end = now() + seconds;
    while (now() < end) {
        if (input.keyGrabbedByOthers("Down", 0, input.activeWindow()) == claiming) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

int Zembrin::stop(int signal, double limitSeconds) {
    // The limit is turned into whole milliseconds: 1.5 seconds becomes 1500, and any fraction of a
    // millisecond is cut off.
    const int code = testx::stop(pid_, signal, std::chrono::milliseconds(static_cast<int>(limitSeconds * 1000)));
    pid_ = -1;
    return code;
}

// An empty result means the program is still running; its pid is then kept, so that a later stop()
// or the destructor can still end it.
std::optional<int> Zembrin::waitExit(double seconds) {
    auto code = testx::waitExit(pid_, std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    if (code) pid_ = -1;
    return code;
}

// Reads what the file holds at this moment, so it can be called while the program runs and again
// later for more.
std::string Zembrin::output() const {
    std::ifstream in(outputFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Publishes the scale as an Xft.dpi resource on the root window: 1.5 gives 96 * 1.5 = 144, written
// as "Xft.dpi:\t144\n". The whole resource string is replaced, and a scale of exactly 1 deletes
// it, so other resources there do not survive either way.
void setDesktopScale(double scale) {
    Display* d = XOpenDisplay(nullptr);
    if (scale == 1) {
        XDeleteProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER);
    } else {
        const std::string resources = "Xft.dpi:\t" + std::to_string(std::lround(96 * scale)) + "\n";
        XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    }
    XSync(d, False);
    XCloseDisplay(d);
}

void setMonitors(const std::vector<std::array<int, 4>>& monitors) {
    Display* d = XOpenDisplay(nullptr);
    const Window root = DefaultRootWindow(d);
    XRRScreenResources* resources = XRRGetScreenResources(d, root);
    for (size_t i = 0; i < monitors.size(); ++i) {
        // The index in the name ties each entry to its monitor, so a later call redefines the
        // monitors of the same index.
        const std::string name = "zembrin-test-" + std::to_string(i);
        XRRMonitorInfo info{};
        info.name = XInternAtom(d, name.c_str(), False);
        info.primary = i == 0;
        info.x = monitors[i][0];
        info.y = monitors[i][1];
        info.width = monitors[i][2];
        info.height = monitors[i][3];
        // A pixel at 96 dpi is 25.4 / 96 mm, kept in integers as 254 / 960: 1920 pixels give 1920
        // * 254 / 960 = 508 mm. The division comes last, because doing it first would yield 0.
        info.mwidth = info.width * 254 / 960;  // 96 dpi
        info.mheight = info.height * 254 / 960;
        // The server's one output shows the first monitor; the others show none of their own.
        RROutput output = resources && resources->noutput ? resources->outputs[0] : 0;
        info.noutput = i == 0 && output ? 1 : 0;
        info.outputs = info.noutput ? &output : nullptr;
        XRRSetMonitor(d, root, &info);
    }
    if (resources) XRRFreeScreenResources(resources);
    XSync(d, False);
    XCloseDisplay(d);
}

// ------------------------------------------------------------------- Phone

Phone::Phone(const std::vector<std::string>& arguments) {
    char pattern[] = "/tmp/zembrin-phone-XXXXXX";
    // Creates the file and reserves its name; the child opens it again by that name for its error
    // output.
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    errorFile_ = pattern;
    std::vector<std::string> argv{ZEMBRIN_PHONE_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    // These pointers refer into the strings of argv, which must not change from here to the exec.
    // The list is built before the fork, so that the child needs no memory allocation, which could
    // hang on a lock held by another thread. execv needs the closing null.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int fds[2];
    // Close-on-exec keeps the pipe out of other programs the test starts. One that inherited the
    // write end would hold it open, and the reader would see no end of file when the phone exits.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], 1);  // dup2 clears close-on-exec on the copy
        const int error = open(errorFile_.c_str(), O_WRONLY | O_TRUNC);
        if (error >= 0) dup2(error, 2);
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        execv(args[0], args.data());
        // Leaves without running exit handlers or flushing stdio buffers copied from the test
        // process. It is reached only if the exec failed.
        _exit(127);
    }
    // The parent must drop its own write end as well, or read() would not get end of file after
    // the phone has gone.
    close(fds[1]);
    pipe_ = fds[0];
    reader_ = std::thread([this] { read(); });
}

// The reader polls pipe_, so it is joined before the descriptor is closed; a number closed early
// could be reused for another file. The thread is not joinable if the pipe could not be made.
Phone::~Phone() {
    if (pid_ > 0) testx::stop(pid_, SIGKILL);
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (pipe_ >= 0) close(pipe_);
    std::filesystem::remove(errorFile_);
}

// Cuts the phone's standard output into lines and sorts them: state reports go to states_, the
// rest to other_. Runs on its own thread until end of file or stop_, which it sees within about 20
// ms when nothing arrives.
void Phone::read() {
    std::string pending;
    pollfd fd{pipe_, POLLIN, 0};
    while (!stop_) {
        if (poll(&fd, 1, 20) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(pipe_, buffer, sizeof buffer);
        if (n <= 0) break;  // the phone is gone
        // One time for the whole chunk, so lines that arrive in the same read carry the same
        // stamp.
        const double at = now();
        pending.append(buffer, static_cast<size_t>(n));
        // A read may end in the middle of a line. Complete lines are taken off the front, and the
        // remainder stays in pending until the next read brings its newline.
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            PhoneState s{at, 0, false, 0, 0, false};
            char playing[8] = {}, clear[8] = {};
            // Matches one fixed layout, with the fields in this order.
            // {"episode":3,"playing":true,"position":12.5,"speed":1,"clear":false} fills all five;
            // a missing or renamed field stops the scan early and leaves fewer. The width 5 fits
            // "false" and keeps within the 8-byte buffers.
            const int fields = std::sscanf(line.c_str(),
                                           "{\"episode\":%d,\"playing\":%5[a-z],\"position\":%lf,\"speed\":%d,"
                                           "\"clear\":%5[a-z]}",
                                           &s.episode, playing, &s.position, &s.speed, clear);
            std::lock_guard lock(mutex_);
            if (fields == 5) {
                s.playing = std::string(playing) == "true";
                s.clear = std::string(clear) == "true";
                states_.push_back(s);
            } else {
                other_ += line + "\n";
            }
        }
    }
}

std::vector<PhoneState> Phone::states() {
    std::lock_guard lock(mutex_);
    return states_;
}

// Counts state reports since the phone started, not since the call, and ignores lines that did not
// parse. To wait for a new one, pass the present count plus one.
bool Phone::waitLines(size_t count, double seconds) {
    const double end = now() + seconds;
    while (states().size() < count) {
        if (now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

XID Phone::window(Input& input, double seconds) {
    const double end = now() + seconds;
    while (now() < end) {
        if (const XID w = findWindow(input.display(), "zembrin-phone")) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// Error output comes first and the unparsed lines of standard output after it, so the order of the
// text is not the order in which it was written.
std::string Phone::output() {
    std::ifstream in(errorFile_);
    std::stringstream text;
    text << in.rdbuf();
    std::lock_guard lock(mutex_);
    return text.str() + other_;
}

// Only the process is ended here; the reader thread and the states collected so far remain until
// destruction.
int Phone::stop(int signal, double limitSeconds) {
    const int code = testx::stop(pid_, signal, std::chrono::milliseconds(static_cast<int>(limitSeconds * 1000)));
    pid_ = -1;
    return code;
}

// Lists the visible windows of a process that bypass the window manager, such as menus and
// tooltips. They are direct children of the root, so their attributes already hold screen
// positions. The process is recognised by the _NET_WM_PID it set; a window without it is left out.
std::vector<Popup> popupsOf(pid_t pid) {
    std::vector<Popup> found;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return found;
    // A popup can close between the tree query and the look at it, and the error must not end the
    // test. The sync before the handler is put back serves the same end as the one in Peek.
    const XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned count = 0;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, children[i], &a) || !a.override_redirect || a.map_state != IsViewable)
                continue;
            Atom type;
            int format;
            unsigned long n = 0, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data);
            if (data && n == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
                found.push_back({children[i], a.x, a.y, a.width, a.height});
            if (data) XFree(data);
        }
    }
    if (children) XFree(children);
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return found;
}

// Returns the first window in the manager's client list whose instance or class name matches,
// ignoring case, or 0. A window the manager has not taken on yet is not found, so callers poll.
XID findWindow(Display* display, const char* windowClass) {
    const Window root = DefaultRootWindow(display);
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 1024, False, XA_WINDOW, &type,
                       &format, &n, &after, &data);
    XID found = 0;
    for (unsigned long i = 0; data && i < n && !found; ++i) {
        const Window w = reinterpret_cast<unsigned long*>(data)[i];
        XClassHint hint{};
        if (!XGetClassHint(display, w, &hint)) continue;
        if ((hint.res_name && strcasecmp(hint.res_name, windowClass) == 0) ||
            (hint.res_class && strcasecmp(hint.res_class, windowClass) == 0))
            found = w;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    if (data) XFree(data);
    return found;
}

// Runs a program to its end with its output sent to a temporary file, which is read only after the
// exit and so is complete. A program still running after 20 seconds is killed, and the code
// returned is then the one testx::stop gives.
int runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string& output) {
    char pattern[] = "/tmp/zembrin-run-XXXXXX";
    const int fd = mkstemp(pattern);
    close(fd);
    const pid_t pid = testx::spawn(argv, environment, pattern);
    auto code = testx::waitExit(pid, std::chrono::seconds(20));
    if (!code) code = testx::stop(pid, SIGKILL);
    std::ifstream in(pattern);
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    std::filesystem::remove(pattern);
    return *code;
}

// Tells whether this connection's XTest pointer holds the button, leaving aside other devices that
// may press it too. Plain pointer state would merge them all.
bool xtestButtonDown(Display* display, unsigned button) {
    // The server marks its XTest devices with this property; ours is the one on our pointer, which the
    // server chooses at the connection's first pointer request.
    Window root, child;
    int x, y, windowX, windowY;
    unsigned mask;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    int pointer = 0;
    XIGetClientPointer(display, None, &pointer);
    const Atom marked = XInternAtom(display, "XTEST Device", False);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    bool down = false;
    for (int i = 0; i < count; ++i) {
        // Keeps the slave pointers attached to our master pointer; each master has an XTest slave
        // of its own, and another's state would mislead.
        if (devices[i].use != XISlavePointer || devices[i].attachment != pointer) continue;
        int properties = 0;
        Atom* names = XIListProperties(display, devices[i].deviceid, &properties);
        const bool xtest = names && std::find(names, names + properties, marked) != names + properties;
        if (names) XFree(names);
        if (!xtest) continue;
        for (int c = 0; c < devices[i].num_classes; ++c)
            if (devices[i].classes[c]->type == XIButtonClass) {
                const auto* buttons = reinterpret_cast<const XIButtonClassInfo*>(devices[i].classes[c]);
                // The mask has one bit for each button, counted from 0, so button 1 is bit 1 of
                // the first byte.
                down = XIMaskIsSet(buttons->state.mask, static_cast<int>(button));
            }
    }
    if (devices) XIFreeDeviceInfo(devices);
    return down;
}

}  // namespace e2e
