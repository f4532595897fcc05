// The X11 backend against a real X server (Xvfb, no window manager unless the
// test plays one by writing the EWMH root properties itself): grabs, posting,
// window tracking. A target window of the test's own records what reaches it.
// gtest and Qt before X11's headers, whose macros (None, Bool …) break them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/x11/X11Events.h"
#include "platform/x11/X11Windows.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "XServer.h"

namespace {

using Kind = platform::Input::Kind;
using platform::Button;
using platform::Key;
namespace modifier = platform::modifier;
using platform::Point;

constexpr const char* mirrorId = "mirror";

struct Seen {
    Kind type;
    platform::Input event;
};

struct Received {
    int type;
    unsigned detail;  // keycode or button
    int x, y;         // pointer events: window coordinates
    bool sent;        // XSendEvent rather than the input path
};

class X11Backend : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        connection = x11::Connection::open(nullptr, reason);
        ASSERT_TRUE(connection) << reason;
        d = XOpenDisplay(nullptr);
        root = DefaultRootWindow(d);
        events = std::make_unique<x11::Events>(*connection, [this] { return origin; });
        windows = std::make_unique<x11::Windows>(*connection, mirrorId, "Zembrin-Target", x11::LaunchCommand{},
                                                 [this] { return origin; });
        claimOn = root;
        events->setClaimPolicy([this] { return claim ? claimOn : None; });
    }
    void TearDown() override {
        events.reset();
        windows.reset();
        connection.reset();
        if (!d) return;
        XTestFakeMotionEvent(d, -1, 640, 400, CurrentTime);
        XCloseDisplay(d);
    }

    /// Starts the tap as the logic would.
    void startTap() {
        auto port = events->createTap(&X11Backend::callback, this);
        ASSERT_TRUE(port);
        events->enableTap(*port, true);
    }
    static bool callback(const platform::Input& input, void* self) {
        auto* test = static_cast<X11Backend*>(self);
        test->seen.push_back({input.kind, input});
        if (test->onCallback) test->onCallback(input.kind);
        return test->swallow;
    }

    /// A top-level window of the test's own with a class, recording keys and buttons.
    Window makeWindow(const char* className, int x, int y, int w, int h, long pid = 0) {
        Window window = XCreateSimpleWindow(d, root, x, y, w, h, 0, 0, 0);
        XClassHint hint{const_cast<char*>(className), const_cast<char*>(className)};
        XSetClassHint(d, window, &hint);
        if (pid) {
            XChangeProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&pid), 1);
        }
        XSelectInput(d, window, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask);
        XMapWindow(d, window);
        XSync(d, False);
        return window;
    }
    /// Focuses a window; the pad keys are then claimed on it, as on the mirroring window.
    void focus(Window window) {
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
        XSync(d, False);
        claimOn = window;
    }
    void key(KeySym sym, bool down) { XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down, CurrentTime); }
    void tapKey(KeySym sym) {
        key(sym, true);
        key(sym, false);
    }
    /// Lets the server process the injected input and the backend read what it got.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            XSync(d, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            XSync(connection->display(), False);
            connection->pump();
            QCoreApplication::processEvents();
        }
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == KeyPress || e.type == KeyRelease)
                received.push_back({e.type, e.xkey.keycode, 0, 0, bool(e.xkey.send_event)});
            if (e.type == ButtonPress || e.type == ButtonRelease)
                received.push_back({e.type, e.xbutton.button, e.xbutton.x, e.xbutton.y, bool(e.xbutton.send_event)});
            if (e.type == FocusIn || e.type == FocusOut) focusSeen.push_back(e.xfocus);
        }
    }
    std::vector<unsigned> keysReceived(int type) {
        std::vector<unsigned> codes;
        for (const auto& r : received)
            if (r.type == type) codes.push_back(r.detail);
        return codes;
    }
    unsigned code(KeySym sym) { return XKeysymToKeycode(d, sym); }

    void setRoot(const char* name, std::vector<Window> list) {
        std::vector<long> values(list.begin(), list.end());
        XChangeProperty(d, root, XInternAtom(d, name, False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(values.data()), int(values.size()));
        settle();  // the backend follows root properties through their change events
    }
    /// Plays an EWMH window manager: a check window naming itself, a client list and an active window.
    void actAsWindowManager(std::vector<Window> clients, Window active) {
        Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
        long self = long(check);
        XChangeProperty(d, check, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&self), 1);
        setRoot("_NET_CLIENT_LIST", clients);
        setRoot("_NET_ACTIVE_WINDOW", {active});
        setRoot("_NET_SUPPORTING_WM_CHECK", {check});
        settle();
    }
    void noWindowManager() {
        XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False));
        XDeleteProperty(d, root, XInternAtom(d, "_NET_CLIENT_LIST", False));
        XDeleteProperty(d, root, XInternAtom(d, "_NET_ACTIVE_WINDOW", False));
        XSync(d, False);
    }

    std::unique_ptr<x11::Connection> connection;
    std::unique_ptr<x11::Events> events;
    std::unique_ptr<x11::Windows> windows;
    Display* d = nullptr;
    Window root = None;
    Point origin{0, 0};
    bool claim = true;
    Window claimOn = None;  // the window the pad keys are claimed on
    bool swallow = true;
    std::function<void(Kind)> onCallback;
    std::vector<Seen> seen;
    std::vector<Received> received;
    std::vector<XFocusChangeEvent> focusSeen;  // on windows the test asked FocusChangeMask of
};

// ------------------------------------------------------------------ grabs

TEST_F(X11Backend, ClaimedKeysReachTheLogicAndNotTheWindowWhileOtherKeysPassEvenDuringAHold) {
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    focus(target);
    startTap();

    key(XK_Right, true);  // held …
    settle();
    tapKey(XK_a);  // … while another key is typed
    settle();
    key(XK_Right, false);
    settle();
    tapKey(XK_Down);
    key(XK_Control_L, true);  // a real modifier: the key is not claimed
    tapKey(XK_Down);
    key(XK_Control_L, false);
    settle();

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type, Kind::keyDown);
    EXPECT_EQ(seen[0].event.key, Key::right);
    EXPECT_EQ(seen[0].event.repeat, false);
    EXPECT_EQ(seen[1].type, Kind::keyUp);
    EXPECT_EQ(seen[1].event.key, Key::right);
    EXPECT_EQ(seen[2].type, Kind::keyDown);
    EXPECT_EQ(seen[2].event.key, Key::down);
    EXPECT_EQ(seen[3].type, Kind::keyUp);

    // The window had the typed key and control+↓, and no press of a claimed key.
    EXPECT_THAT(keysReceived(KeyPress), ::testing::ElementsAre(code(XK_a), code(XK_Control_L), code(XK_Down)));
    EXPECT_THAT(keysReceived(KeyRelease), ::testing::Contains(code(XK_a)));
}

// A changed keymap: the grabs follow a claimed key to its new code, and its old
// code, now another key, reaches the window.
TEST_F(X11Backend, AClaimedKeyMovedToAnotherCodeIsClaimedThereAndItsOldCodePasses) {
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    focus(target);
    startTap();
    const KeyCode old = code(XK_Down);
    int min = 0, max = 0;
    XDisplayKeycodes(d, &min, &max);
    KeyCode spare = 0;
    for (int k = max; k >= min && !spare; --k)
        if (XkbKeycodeToKeysym(d, KeyCode(k), 0, 0) == NoSymbol) spare = KeyCode(k);
    ASSERT_NE(spare, 0);
    auto remap = [&](KeyCode k, KeySym sym) {
        XChangeKeyboardMapping(d, k, 1, &sym, 1);
        XSync(d, False);
    };
    remap(spare, XK_Down);
    remap(old, XK_F20);
    settle();
    for (KeyCode k : {spare, old}) {
        XTestFakeKeyEvent(d, k, True, CurrentTime);
        XTestFakeKeyEvent(d, k, False, CurrentTime);
        settle();
    }
    remap(old, XK_Down);
    remap(spare, NoSymbol);
    settle();

    ASSERT_EQ(seen.size(), 2u) << "Down at its new code";
    EXPECT_EQ(seen[0].type, Kind::keyDown);
    EXPECT_EQ(seen[0].event.key, Key::down);
    EXPECT_THAT(keysReceived(KeyPress), ::testing::ElementsAre(old)) << "the old code is F20 now";
    EXPECT_TRUE(std::none_of(received.begin(), received.end(), [](const Received& r) {
        return r.type == KeyPress && r.sent;
    })) << "F20 came by itself: no grab of ours was left on its code";
}

TEST_F(X11Backend, ClaimedKeysAreTakenOnlyInTheMirroringWindowEvenWhileZembrinReadsNothing) {
    Window mirror = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    Window other = makeWindow("Editor", 400, 0, 300, 300);
    focus(mirror);
    startTap();
    // Zembrin stopped: it reads nothing while the user moves to another window and types there.
    XSetInputFocus(d, other, RevertToParent, CurrentTime);
    for (KeySym sym : {XK_f, XK_space, XK_Down}) tapKey(sym);
    XSync(d, False);
    settle();  // going on again
    EXPECT_TRUE(seen.empty());
    EXPECT_THAT(keysReceived(KeyPress), ::testing::ElementsAre(code(XK_f), code(XK_space), code(XK_Down)));
    EXPECT_TRUE(std::none_of(received.begin(), received.end(), [](const Received& r) { return r.sent; }))
        << "each key came by itself, none was passed on by Zembrin";

    XSetInputFocus(d, mirror, RevertToParent, CurrentTime);
    tapKey(XK_f);
    settle();
    ASSERT_EQ(seen.size(), 2u) << "claimed in the mirroring window";
    EXPECT_EQ(seen[0].event.key, Key::f);
}

// A window manager (KWin) reads a FocusOut on the client with detail Nonlinear, in any mode but Grab,
// as the window losing the focus, and deactivates it. A passive grab on the focused window itself
// ends with just that, so the keys are grabbed on its frame, and the window sees only Ancestor and
// Pointer details. The frame going away while grabbed leaves the keys claimed on the window.
TEST_F(X11Backend, AClaimedKeyInAFramedWindowNeverLooksToItsManagerLikeTheWindowLosingTheFocus) {
    Window frame = XCreateSimpleWindow(d, root, 0, 0, 320, 340, 0, 0, 0);
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    XReparentWindow(d, target, frame, 10, 30);
    XMapWindow(d, frame);
    XSelectInput(d, target, KeyPressMask | KeyReleaseMask | FocusChangeMask);
    XTestFakeMotionEvent(d, -1, 600, 600, CurrentTime);  // outside: the Pointer details stay out of it
    focus(target);
    startTap();
    settle();
    focusSeen.clear();
    auto lostFocus = [this] {
        return std::count_if(focusSeen.begin(), focusSeen.end(), [](const XFocusChangeEvent& e) {
            return e.type == FocusOut && e.mode != NotifyGrab &&
                   (e.detail == NotifyNonlinear || e.detail == NotifyNonlinearVirtual);
        });
    };

    tapKey(XK_Down);  // the grab ends at once (ours)
    settle();
    key(XK_Right, true);  // held, with another key typed meanwhile, and released (the raw release)
    tapKey(XK_a);
    key(XK_Right, false);
    settle();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].event.key, Key::down);
    EXPECT_EQ(seen[2].event.key, Key::right);
    EXPECT_THAT(keysReceived(KeyPress), ::testing::ElementsAre(code(XK_a)));
    EXPECT_FALSE(focusSeen.empty()) << "the grabs came and went: the window heard of them";
    EXPECT_EQ(lostFocus(), 0) << "a FocusOut the manager reads as the window losing the focus";

    // The manager lets the window go (reparented to the root, the frame destroyed) while it keeps the focus.
    XReparentWindow(d, target, root, 0, 0);
    XMapWindow(d, target);
    XDestroyWindow(d, frame);
    focus(target);
    settle();
    focusSeen.clear();
    tapKey(XK_space);
    settle();
    ASSERT_EQ(seen.size(), 6u) << "still claimed on the window itself";
    EXPECT_EQ(seen[4].event.key, Key::space);
    EXPECT_THAT(keysReceived(KeyPress), ::testing::ElementsAre(code(XK_a)));

    // A mirroring window gone before its grab goes in: nothing is claimed, on no other window either.
    Window gone = makeWindow("Zembrin-Target", 0, 0, 50, 50);
    XDestroyWindow(d, gone);
    XSync(d, False);
    claimOn = gone;
    events->syncGrabs();
    EXPECT_FALSE(events->padGrabbed());
    tapKey(XK_space);
    settle();
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_THAT(keysReceived(KeyPress), ::testing::ElementsAre(code(XK_a), code(XK_space)));
}

TEST_F(X11Backend, LitLocksDoNotLetClaimedKeysThroughAndNothingIsClaimedWhenThePolicySaysNo) {
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    focus(target);
    startTap();
    XkbLockModifiers(d, XkbUseCoreKbd, LockMask | Mod2Mask, LockMask | Mod2Mask);  // Caps Lock and NumLock on
    settle();
    tapKey(XK_space);
    settle();
    XkbLockModifiers(d, XkbUseCoreKbd, LockMask | Mod2Mask, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event.key, Key::space);
    EXPECT_EQ(seen[0].event.modifiers, 0u);  // locks are not modifiers

    claim = false;
    events->syncGrabs();
    EXPECT_FALSE(events->padGrabbed());
    tapKey(XK_space);
    settle();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_THAT(keysReceived(KeyPress), ::testing::ElementsAre(code(XK_space)));
}

bool accessRefused = false;
/// Whether another client can take a key on a window: not while a grab of ours holds it there.
bool keyFree(Display* display, KeySym sym, unsigned modifiers, Window window) {
    auto previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
        accessRefused = accessRefused || error->error_code == BadAccess;
        return 0;
    });
    accessRefused = false;
    const KeyCode code = XKeysymToKeycode(display, sym);
    XGrabKey(display, code, modifiers, window, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    const bool free = !accessRefused;
    if (free) XUngrabKey(display, code, modifiers, window);
    XSync(display, False);
    XSetErrorHandler(previous);
    return free;
}

// Calibration coming and going changes only Enter and Escape: at no request in between is space free
// on the window, so a space typed as calibration ends is not lost to the window as a plain key.
TEST_F(X11Backend, CalibrationComingAndGoingLeavesThePadKeysGrabbedThroughout) {
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    focus(target);
    bool calibrating = false;
    events->setCalibrationPolicy([&] { return calibrating; });
    startTap();
    ASSERT_TRUE(events->padGrabbed());

    // After each request of the backend's, another client tries to take space on the window.
    static struct {
        Display* other;
        Window window;
        int free;
        bool busy;
    } probe;
    probe = {d, target, 0, false};
    auto previous = XSetAfterFunction(connection->display(), [](Display* ours) {
        if (probe.busy) return 0;
        probe.busy = true;
        XSync(ours, False);  // the request is in
        probe.free += keyFree(probe.other, XK_space, 0, probe.window);
        probe.busy = false;
        return 0;
    });
    for (bool on : {true, false}) {
        calibrating = on;
        events->syncGrabs();
        EXPECT_EQ(keyFree(d, XK_Escape, 0, target), !on) << (on ? "Escape claimed" : "Escape given back");
    }
    XSetAfterFunction(connection->display(), previous);
    EXPECT_EQ(probe.free, 0) << "space was free on the window for a moment";
    tapKey(XK_space);
    settle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event.key, Key::space);
    EXPECT_TRUE(keysReceived(KeyPress).empty());
}

TEST_F(X11Backend, AKeyHeldWhenItsGrabGoesInIsFollowedAsHeldAndItsRepeatsAreRepeats) {
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    focus(target);
    claim = false;
    // The server's own auto-repeat, sooner than by default (XTest does not repeat a key already down).
    unsigned delay = 0, interval = 0;
    XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &delay, &interval);
    XkbSetAutoRepeatRate(d, XkbUseCoreKbd, 60, 30);
    struct Case {
        const char* when;
        KeySym sym;
        Key code;
        std::function<void()> installGrab;
    };
    const Case cases[] = {
        {"the hotkey held at start", XK_m, Key::m, [this] { startTap(); }},
        {"an arrow held when the mirroring window comes to the front", XK_Right, Key::right,
         [this] {
             claim = true;
             events->syncGrabs();
         }},
    };
    for (const Case& c : cases) {
        const bool hotkey = c.sym == XK_m;
        if (hotkey) key(XK_Control_L, true), key(XK_Alt_L, true);
        key(c.sym, true);
        settle();  // its press went to the window
        c.installGrab();
        seen.clear();
        received.clear();
        for (int i = 0; i < 8; ++i) settle();  // a few repeats
        key(c.sym, false);
        if (hotkey) key(XK_Alt_L, false), key(XK_Control_L, false);
        settle();
        ASSERT_GE(seen.size(), 2u) << c.when;
        for (size_t i = 0; i + 1 < seen.size(); ++i) {
            EXPECT_EQ(seen[i].type, Kind::keyDown) << c.when;
            EXPECT_EQ(seen[i].event.key, c.code) << c.when;
            EXPECT_EQ(seen[i].event.repeat, true) << c.when << ": a repeat, not a fresh press";
        }
        EXPECT_EQ(seen.back().type, Kind::keyUp) << c.when;
        EXPECT_THAT(keysReceived(KeyPress), ::testing::Not(::testing::Contains(code(c.sym)))) << c.when;
    }
    XkbSetAutoRepeatRate(d, XkbUseCoreKbd, delay, interval);
}

TEST_F(X11Backend, HotkeyIsClaimedInEveryStateAndLeavesNoModifierStuck) {
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    focus(target);
    claim = false;
    startTap();

    // The user lets go of control and alt while M is still down.
    key(XK_Control_L, true);
    key(XK_Alt_L, true);
    key(XK_m, true);
    settle();
    key(XK_Control_L, false);
    key(XK_Alt_L, false);
    settle();
    key(XK_m, false);
    settle();

    ASSERT_GE(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, Kind::keyDown);
    EXPECT_EQ(seen[0].event.key, Key::m);
    EXPECT_EQ(seen[0].event.modifiers, modifier::control | modifier::alt);
    EXPECT_THAT(keysReceived(KeyPress), ::testing::Not(::testing::Contains(code(XK_m))));
    // Every modifier pressed in the window was also released there.
    EXPECT_THAT(keysReceived(KeyRelease), ::testing::IsSupersetOf({code(XK_Control_L), code(XK_Alt_L)}));

    // Control+alt+command+M is not the hotkey: it is not grabbed.
    seen.clear();
    key(XK_Control_L, true);
    key(XK_Alt_L, true);
    key(XK_Super_L, true);
    tapKey(XK_m);
    key(XK_Super_L, false);
    key(XK_Alt_L, false);
    key(XK_Control_L, false);
    settle();
    EXPECT_TRUE(seen.empty());
}

TEST_F(X11Backend, SideButtonsGiveButtonsThreeAndFourAndOurOwnPointerEventsReachTheWindow) {
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    XTestFakeMotionEvent(d, -1, 150, 150, CurrentTime);
    startTap();
    // As the logic does: the swipe's first scroll is posted inside the callback, while the button is down.
    onCallback = [this](Kind type) {
        if (type == Kind::buttonDown) events->postScroll(-40);
    };
    XTestFakeButtonEvent(d, 8, True, CurrentTime);
    settle();
    XTestFakeButtonEvent(d, 8, False, CurrentTime);
    XTestFakeButtonEvent(d, 9, True, CurrentTime);
    XTestFakeButtonEvent(d, 9, False, CurrentTime);
    settle();

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type, Kind::buttonDown);
    EXPECT_EQ(seen[0].event.button, Button::back);
    EXPECT_EQ(seen[1].type, Kind::buttonUp);
    EXPECT_EQ(seen[2].event.button, Button::forward);
    std::vector<unsigned> presses;
    for (const auto& r : received)
        if (r.type == ButtonPress) presses.push_back(r.detail);
    EXPECT_THAT(presses, ::testing::ElementsAre(5u, 5u)) << "the wheel clicks went to the window, no side button did";
    (void)target;
}

int deviceNamed(Display* d, const std::string& name) {
    int count = 0, id = -1;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count);
    for (int i = 0; i < count; ++i)
        if (name == devices[i].name) id = devices[i].deviceid;
    XIFreeDeviceInfo(devices);
    return id;
}

TEST_F(X11Backend, APhysicalMousesSideButtonIsTakenWholeWhileOurOwnPointerEventsReachTheWindow) {
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    startTap();
    // A mouse plugged in now. Xvfb has none with side buttons, so a second pointer's XTest device
    // stands in: it is not the device our own events go through.
    XIAddMasterInfo add{XIAddMaster, const_cast<char*>("zembrin-test"), True, True};
    XIChangeHierarchy(d, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
    XSync(d, False);
    const int pointer = deviceNamed(d, "zembrin-test pointer"), mouse = deviceNamed(d, "zembrin-test XTEST pointer");
    ASSERT_GT(mouse, 0);
    XIWarpPointer(d, pointer, None, root, 0, 0, 0, 0, 150, 150);
    XTestFakeMotionEvent(d, -1, 150, 150, CurrentTime);
    XDevice* device = XOpenDevice(d, mouse);
    ASSERT_TRUE(device);
    settle();
    onCallback = [this](Kind type) {
        if (type == Kind::buttonDown) events->postScroll(-40);  // as a swipe's first step does
    };

    for (unsigned button : {8u, 9u}) {
        XTestFakeDeviceButtonEvent(d, device, button, True, nullptr, 0, CurrentTime);
        settle();
        XTestFakeDeviceButtonEvent(d, device, button, False, nullptr, 0, CurrentTime);
        settle();
    }
    std::vector<std::pair<Kind, Button>> got;
    for (const auto& s : seen) got.emplace_back(s.type, s.event.button);
    EXPECT_EQ(got, (std::vector<std::pair<Kind, Button>>{{Kind::buttonDown, Button::back},
                                                         {Kind::buttonUp, Button::back},
                                                         {Kind::buttonDown, Button::forward},
                                                         {Kind::buttonUp, Button::forward}}));
    std::vector<std::pair<int, unsigned>> window;
    for (const auto& r : received) window.emplace_back(r.type, r.detail);
    EXPECT_EQ(window, (std::vector<std::pair<int, unsigned>>{
                          {ButtonPress, 5}, {ButtonRelease, 5}, {ButtonPress, 5}, {ButtonRelease, 5}}))
        << "the wheel clicks, and neither press nor release of a side button";

    XCloseDevice(d, device);
    XIRemoveMasterInfo remove{XIRemoveMaster, pointer, XIFloating, 0, 0};
    XIChangeHierarchy(d, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&remove), 1);
    XSync(d, False);
    (void)target;
}

TEST_F(X11Backend, ARemappedPointersSideButtonsArePressedAndReleasedAsTheirMappedButtons) {
    // Raw events carry the physical button, core events the mapped one.
    XDevice* xtest = XOpenDevice(d, deviceNamed(d, "Virtual core XTEST pointer"));
    ASSERT_TRUE(xtest);
    unsigned char identity[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, swapped[10] = {1, 2, 3, 4, 5, 6, 7, 9, 8, 10};
    struct Case {
        const char* how;
        std::function<void(unsigned char*)> map;
    };
    const Case cases[] = {
        {"the core pointer's mapping", [&](unsigned char* map) { XSetPointerMapping(d, map, 10); }},
        {"the device's own mapping (xinput set-button-map)",
         [&](unsigned char* map) { XSetDeviceButtonMapping(d, xtest, map, 10); }},
    };
    XTestFakeMotionEvent(d, -1, 150, 150, CurrentTime);
    startTap();
    for (const Case& c : cases) {
        c.map(swapped);
        XSync(d, False);
        seen.clear();
        // Released after our grab ended (a raw release) or so fast that the grab took it (a core
        // release); a later press must not be taken for an earlier one still held.
        for (bool quick : {false, true, false}) {
            XTestFakeButtonEvent(d, 8, True, CurrentTime);
            if (!quick) settle();
            XTestFakeButtonEvent(d, 8, False, CurrentTime);
            settle();
        }
        c.map(identity);
        XSync(d, False);
        std::vector<std::pair<Kind, Button>> got, expected;
        for (const auto& s : seen) got.emplace_back(s.type, s.event.button);
        for (int i = 0; i < 3; ++i)
            expected.insert(expected.end(), {{Kind::buttonDown, Button::forward}, {Kind::buttonUp, Button::forward}});
        EXPECT_EQ(got, expected) << c.how;
    }
    XCloseDevice(d, xtest);
}

TEST_F(X11Backend, APressTheLogicPassesOnStillReachesTheFocusedWindow) {
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    focus(target);
    startTap();
    swallow = false;  // e.g. interception went off between our grab and the logic's answer
    tapKey(XK_Up);
    settle();
    ASSERT_EQ(keysReceived(KeyPress), std::vector<unsigned>{code(XK_Up)});
    EXPECT_TRUE(received.front().sent);
}

TEST_F(X11Backend, KeysAnotherProgramHoldsAreReportedOnceWhateverErrorHandlerIsInstalledAndTakenOnceFreed) {
    struct Held {
        KeySym sym;
        unsigned modifiers;
        const char* name;
    };
    const Held held[] = {{XK_Down, 0, "↓ (Down)"}, {XK_m, ControlMask | Mod1Mask, "Ctrl+Alt+M"}};
    Display* other = XOpenDisplay(nullptr);
    for (const Held& h : held)
        XGrabKey(other, XKeysymToKeycode(other, h.sym), h.modifiers, DefaultRootWindow(other), False, GrabModeAsync,
                 GrabModeAsync);
    XSync(other, False);
    // As Qt's xcb plugin does once the application object exists: a handler that drops every error.
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    ::testing::internal::CaptureStderr();
    startTap();
    claim = false;
    events->syncGrabs();
    claim = true;
    events->syncGrabs();
    const double retried = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() < retried + 2.3)
        settle();  // one retry, still refused
    const std::string said = ::testing::internal::GetCapturedStderr();
    for (const Held& h : held) {
        const std::string message = std::string("another program already holds ") + h.name;
        EXPECT_THAT(said, ::testing::HasSubstr(message));
        EXPECT_EQ(said.find(message), said.rfind(message)) << said;  // once, not per lock variant or retry
    }

    // Freed: the retry takes them, which the other program's next attempt shows.
    XCloseDisplay(other);
    auto takenByUs = [&](const Held& h) { return !keyFree(d, h.sym, h.modifiers, root); };
    for (int i = 0; i < 100 && !(takenByUs(held[0]) && takenByUs(held[1])); ++i) settle();
    EXPECT_TRUE(takenByUs(held[0]));
    EXPECT_TRUE(takenByUs(held[1]));
    XSetErrorHandler(previous);
}

// ---------------------------------------------------------------- posting

TEST_F(X11Backend, PostedClicksAndWheelClicksLandAtGlobalPointsOfThePrimaryDisplay) {
    Window target = makeWindow("Zembrin-Target", 200, 100, 400, 400);
    origin = {100, 50};  // the primary display starts at (100, 50) of the root window
    startTap();
    int posts = 0;  // what the program holds back from its views after a post
    events->setPostedHook([&] { ++posts; });

    events->warpCursor({150, 80});
    EXPECT_EQ(events->cursorPosition(), (Point{150, 80}));
    events->postFinger(platform::FingerEvent::down, {200.4, 150.6});
    EXPECT_TRUE(events->leftButtonHeld());
    events->postFinger(platform::FingerEvent::move, {220, 150});
    events->postFinger(platform::FingerEvent::up, {220, 150});
    EXPECT_FALSE(events->leftButtonHeld());
    events->postScroll(40);
    events->postScroll(0);  // no wheel click, nothing posted
    settle();
    EXPECT_EQ(posts, 5) << "the warp, the press, the move, the release and the wheel click";

    // Global (200.4, 150.6) is root (300, 201): window (100, 101).
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].type, ButtonPress);
    EXPECT_EQ(received[0].detail, 1u);
    EXPECT_EQ(received[0].x, 100);
    EXPECT_EQ(received[0].y, 101);
    EXPECT_EQ(received[1].type, ButtonRelease);
    EXPECT_EQ(received[1].x, 120);
    EXPECT_EQ(received[2].type, ButtonPress);
    EXPECT_EQ(received[2].detail, 4u);  // +40 pixels: the wheel up
    EXPECT_EQ(events->cursorPosition(), (Point{220, 150}));
    (void)target;
}

// A gesture asks where the cursor is before its first event: at a key press the
// answer is where the press found the pointer, without a round trip, unless a
// move of ours came after the press.
TEST_F(X11Backend, AtAKeyPressTheCursorIsWhereThePressFoundItUnlessAMoveOfOursCameAfter) {
    Window target = makeWindow("Zembrin-Target", 0, 0, 300, 300);
    focus(target);
    origin = {100, 50};
    startTap();
    std::vector<std::optional<Point>> asked;
    onCallback = [&](Kind type) {
        if (type != Kind::keyDown) return;
        asked.push_back(events->cursorPosition());
        events->warpCursor({30, 40});  // a gesture's first move: from here on the server knows best
        asked.push_back(events->cursorPosition());
    };

    // The pointer moves on (another program, the user) after the press and before Zembrin reads it.
    XTestFakeMotionEvent(d, -1, 250, 130, CurrentTime);
    key(XK_Down, true);
    XTestFakeMotionEvent(d, -1, 400, 300, CurrentTime);
    XSync(d, False);
    settle();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], (Point{150, 80}));  // root (250, 130) on a display starting at (100, 50)
    EXPECT_EQ(asked[1], (Point{30, 40}));
    key(XK_Down, false);
    settle();

    // A move of ours posted after the press was made but before it was read.
    asked.clear();
    key(XK_Down, true);
    XSync(d, False);
    events->warpCursor({70, 60});
    settle();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], (Point{70, 60}));
    key(XK_Down, false);
    settle();
}

TEST_F(X11Backend, PointerMovesThatNeverArriveAreSaidOnceAndMovesThatArriveAreNot) {
    ::testing::internal::CaptureStderr();
    events->warpCursor({300, 300});
    events->warpCursor({5000, -20});  // beyond the screen: the pointer stops at its edge, which counts
    settle();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Another client holds the pointer inside a small window: our moves go nowhere, as when a
    // compositor drops XTest input. A fresh backend checks again.
    Window cage = makeWindow("Cage", 0, 0, 10, 10);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_EQ(XGrabPointer(other, cage, False, 0, GrabModeAsync, GrabModeAsync, cage, None, CurrentTime), GrabSuccess);
    XSync(other, False);
    x11::Events fresh(*connection, [] { return Point{}; });
    ::testing::internal::CaptureStderr();
    fresh.warpCursor({600, 400});
    fresh.warpCursor({610, 400});
    for (int i = 0; i < 40; ++i) {  // past the half second a compositor is given
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QCoreApplication::processEvents();
    }
    fresh.warpCursor({620, 400});
    const std::string said = ::testing::internal::GetCapturedStderr();
    XCloseDisplay(other);
    EXPECT_THAT(said, ::testing::HasSubstr("does not carry out the pointer moves"));
    EXPECT_EQ(said.find("Zembrin:"), said.rfind("Zembrin:")) << "said once";
}

// ---------------------------------------------------------------- tracking

TEST_F(X11Backend, FindsTheMirroringProgramByClassAndFollowsTheActiveWindow) {
    Window mirror = makeWindow("zembrin-target", 10, 10, 300, 500, 4242);  // class matched ignoring case
    Window second = makeWindow("Zembrin-Target", 400, 10, 100, 100, 4242);
    Window editor = makeWindow("Editor", 500, 10, 100, 100, 777);
    Window noPid = makeWindow("ZEMBRIN-TARGET", 600, 10, 100, 100);
    actAsWindowManager({editor, mirror, second, noPid}, editor);

    auto running = windows->runningCopies(mirrorId);
    ASSERT_EQ(running.size(), 2u);  // one per process, in client-list order
    EXPECT_EQ(running[0].pid, 4242);
    EXPECT_LT(running[1].pid, 0);  // a window that names no process stands for one of its own
    EXPECT_TRUE(windows->runningCopies("org.example.other").empty());

    auto front = windows->frontProgram();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, 777);
    EXPECT_EQ(front->programId, "x11.Editor");

    setRoot("_NET_ACTIVE_WINDOW", {mirror});
    EXPECT_EQ(windows->frontProgram()->programId, mirrorId);
    setRoot("_NET_ACTIVE_WINDOW", {0});
    EXPECT_FALSE(windows->frontProgram());

    // Without a window manager the input focus stands for the active window.
    noWindowManager();
    settle();
    focus(mirror);
    EXPECT_EQ(windows->frontProgram()->pid, 4242);
}

TEST_F(X11Backend, OfTwoMirroringWindowsTheOneInFrontIsTheFirstCopyAndItsFrameTheFocusedWindow) {
    Window first = makeWindow("zembrin-target", 0, 0, 300, 500, 11);
    Window second = makeWindow("zembrin-target", 400, 0, 320, 520, 22);
    Window sameProcess = makeWindow("zembrin-target", 800, 0, 340, 540, 22);
    actAsWindowManager({first, second, sameProcess}, second);
    struct Case {
        Window active;
        platform::ProcessId firstCopy;
        double width;  // of the focused window's frame
    };
    for (const Case c : {Case{second, 22, 320}, Case{first, 11, 300}, Case{sameProcess, 22, 340}}) {
        setRoot("_NET_ACTIVE_WINDOW", {c.active});
        auto running = windows->runningCopies(mirrorId);
        ASSERT_EQ(running.size(), 2u);
        EXPECT_EQ(running[0].pid, c.firstCopy);
        auto window = windows->focusedWindow(c.firstCopy);
        ASSERT_TRUE(window);
        EXPECT_EQ(*window, c.active);
        EXPECT_FALSE(windows->focusedWindow(c.firstCopy == 11 ? 22 : 11)) << "the other copy has no focused window";
        auto place = windows->place(*window);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->frame.width(), c.width);
    }

    // A copy's windows, front to back: as the manager stacks them (bottom to top in its list), else in
    // client-list order.
    using Ids = std::vector<platform::WindowId>;
    EXPECT_EQ(windows->windowsOf(22), (Ids{second, sameProcess}));
    EXPECT_EQ(windows->windowsOf(11), (Ids{first}));
    EXPECT_TRUE(windows->windowsOf(33).empty());
    setRoot("_NET_CLIENT_LIST_STACKING", {second, first, sameProcess});
    EXPECT_EQ(windows->windowsOf(22), (Ids{sameProcess, second}));
    XDeleteProperty(d, root, XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False));
    XSync(d, False);
}

TEST_F(X11Backend, TheMirrorFrameIsTheContentAreaInGlobalCoordinatesAndAVanishedWindowIsAbsent) {
    // A window manager's frame around the client: the content's corner is frame + offset, not the client's x/y.
    Window frame = XCreateSimpleWindow(d, root, 100, 50, 420, 840, 0, 0, 0);
    Window client = makeWindow("zembrin-target", 0, 0, 400, 800, 4242);
    XReparentWindow(d, client, frame, 10, 30);
    XMapWindow(d, frame);
    XSync(d, False);
    actAsWindowManager({client}, client);
    origin = {100, 0};  // global = root − the primary display's corner

    ASSERT_EQ(windows->focusedWindow(4242), client);
    const platform::WindowPlace shown{{{10, 80}, {400, 800}}, true};
    EXPECT_EQ(windows->place(client), shown);
    EXPECT_EQ(windows->windowsOf(4242), std::vector<platform::WindowId>{client});

    // Another app in front: the copy has no focused window, and its window is still listed.
    setRoot("_NET_ACTIVE_WINDOW", {0});
    EXPECT_FALSE(windows->focusedWindow(4242));
    EXPECT_EQ(windows->windowsOf(4242), std::vector<platform::WindowId>{client});

    // Unmapped with its frame: still in place, not shown.
    XUnmapWindow(d, frame);
    XSync(d, False);
    XSync(connection->display(), False);
    EXPECT_EQ(windows->place(client), (platform::WindowPlace{shown.frame, false}));
    XMapWindow(d, frame);

    XDestroyWindow(d, frame);
    XSync(d, False);
    XSync(connection->display(), False);  // the frame is kept from events: the backend has been told
    EXPECT_FALSE(windows->place(client));
    for (platform::WindowId listed : windows->windowsOf(4242))  // a list not read again may still name it
        EXPECT_FALSE(windows->place(listed));
}

TEST_F(X11Backend, AWindowIsRecognisedWhateverItsIdWasBefore) {
    // A closed program's window id goes to the next program that connects: each window here
    // comes from a connection of its own, closed again to end the window.
    auto open = [](const char* className, Display*& owner) {
        owner = XOpenDisplay(nullptr);
        Window window = XCreateSimpleWindow(owner, DefaultRootWindow(owner), 0, 0, 200, 200, 0, 0, 0);
        XClassHint hint{const_cast<char*>(className), const_cast<char*>(className)};
        XSetClassHint(owner, window, &hint);
        XMapWindow(owner, window);
        XSync(owner, False);
        return window;
    };
    auto isMirrorInFront = [](x11::Windows& tracker) {
        auto front = tracker.frontProgram();
        return front && front->programId == mirrorId;
    };

    // The mirroring window closes while in front: the manager drops it from the list before it
    // names another active window, and a refresh in between asks about the closed id.
    Display* first;
    const Window closed = open("zembrin-target", first);
    actAsWindowManager({closed}, closed);
    EXPECT_TRUE(isMirrorInFront(*windows));
    XCloseDisplay(first);
    setRoot("_NET_CLIENT_LIST", {});
    EXPECT_FALSE(isMirrorInFront(*windows));
    setRoot("_NET_ACTIVE_WINDOW", {0});

    Display* second;
    const Window reopened = open("zembrin-target", second);
    if (reopened != closed) GTEST_SKIP() << "the server gave the new window another id";
    setRoot("_NET_CLIENT_LIST", {reopened});
    setRoot("_NET_ACTIVE_WINDOW", {reopened});
    EXPECT_TRUE(isMirrorInFront(*windows)) << "the reopened window";
    EXPECT_EQ(windows->runningCopies(mirrorId).size(), 1u);

    // Started while the manager still names a closed window as active.
    XCloseDisplay(second);
    setRoot("_NET_CLIENT_LIST", {});
    x11::Windows restarted(*connection, mirrorId, "Zembrin-Target", x11::LaunchCommand{}, [] { return Point{}; });
    EXPECT_FALSE(isMirrorInFront(restarted));
    Display* third;
    ASSERT_EQ(open("zembrin-target", third), closed);
    setRoot("_NET_CLIENT_LIST", {closed});
    setRoot("_NET_ACTIVE_WINDOW", {0});
    setRoot("_NET_ACTIVE_WINDOW", {closed});
    EXPECT_TRUE(isMirrorInFront(restarted)) << "a window with the id named active at start-up";

    // Closed and replaced by another program's window before the list was read again.
    XCloseDisplay(third);
    Display* fourth;
    ASSERT_EQ(open("Editor", fourth), closed);
    setRoot("_NET_ACTIVE_WINDOW", {0});
    setRoot("_NET_ACTIVE_WINDOW", {closed});
    EXPECT_FALSE(isMirrorInFront(restarted)) << "another program's window with the mirror's old id";
    XCloseDisplay(fourth);
}

TEST_F(X11Backend, RootPropertyChangesBecomeTheThreeNotificationsAndRepeatsAreIgnored) {
    using N = platform::ProgramNotice;
    Window a = makeWindow("zembrin-target", 0, 0, 100, 100, 1);
    Window b = makeWindow("Editor", 0, 0, 100, 100, 2);
    actAsWindowManager({a}, a);
    std::vector<N> heard;
    for (N n : {N::frontChanged, N::programStarted, N::programEnded})
        windows->watch(n, [&heard, n] { heard.push_back(n); });

    setRoot("_NET_ACTIVE_WINDOW", {a});  // announced again: no change
    settle();
    setRoot("_NET_CLIENT_LIST", {a, b});
    settle();
    setRoot("_NET_ACTIVE_WINDOW", {b});
    settle();
    setRoot("_NET_CLIENT_LIST", {b});
    settle();
    EXPECT_THAT(heard, ::testing::ElementsAre(N::programStarted, N::frontChanged, N::programEnded));
}

TEST_F(X11Backend, AManagerWithoutAClientListHasItsFramedWindowsFoundInTheTree) {
    // As weston's Xwayland manager does: a check window and the active window, no client list, and
    // every client reparented into a frame of its own that has no class.
    using N = platform::ProgramNotice;
    auto framed = [this](const char* className, int x, int y, long pid) {
        Window frame = XCreateSimpleWindow(d, root, x, y, 320, 540, 0, 0, 0);
        Window client = makeWindow(className, 0, 0, 300, 500, pid);
        XReparentWindow(d, client, frame, 10, 30);
        XMapWindow(d, client);
        XMapWindow(d, frame);
        XSync(d, False);
        return std::pair{frame, client};
    };
    auto [frame, mirror] = framed("zembrin-target", 100, 50, 4242);
    Window editor = makeWindow("Editor", 600, 10, 100, 100, 777);
    Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    long self = long(check);
    XChangeProperty(d, check, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&self), 1);
    XDeleteProperty(d, root, XInternAtom(d, "_NET_CLIENT_LIST", False));
    setRoot("_NET_ACTIVE_WINDOW", {mirror});
    setRoot("_NET_SUPPORTING_WM_CHECK", {check});
    ASSERT_TRUE(windows->hasWindowManager());

    auto running = windows->runningCopies(mirrorId);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].pid, 4242);
    EXPECT_EQ(windows->frontProgram()->programId, mirrorId);
    ASSERT_EQ(windows->focusedWindow(4242), mirror);
    auto place = windows->place(mirror);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->frame.origin, (Point{110, 80}));  // the frame's corner plus the client's place in it
    EXPECT_TRUE(place->shown);
    EXPECT_EQ(windows->windowsOf(4242), std::vector<platform::WindowId>{mirror});  // the client, not its frame

    // Windows that come and go are launches and terminations.
    std::vector<N> heard;
    for (N n : {N::programStarted, N::programEnded}) windows->watch(n, [&heard, n] { heard.push_back(n); });
    auto [secondFrame, second] = framed("zembrin-target", 500, 50, 5151);
    settle();
    EXPECT_EQ(windows->runningCopies(mirrorId).size(), 2u);
    XUnmapWindow(d, frame);
    XSync(d, False);
    settle();
    ASSERT_EQ(windows->runningCopies(mirrorId).size(), 1u);
    EXPECT_EQ(windows->runningCopies(mirrorId)[0].pid, 5151);
    EXPECT_THAT(heard, ::testing::ElementsAre(N::programStarted, N::programEnded));

    // A manager that starts keeping a list is believed; one that drops it is followed through the tree again.
    setRoot("_NET_CLIENT_LIST", {editor});
    EXPECT_TRUE(windows->runningCopies(mirrorId).empty());
    XDeleteProperty(d, root, XInternAtom(d, "_NET_CLIENT_LIST", False));
    settle();
    EXPECT_EQ(windows->runningCopies(mirrorId).size(), 1u);
    XDestroyWindow(d, secondFrame);
    XDestroyWindow(d, check);
    noWindowManager();
    (void)second;
}

TEST_F(X11Backend, OpeningTheMirroringProgramStartsItsArgumentVectorOrActivatesItsWindow) {
    QTemporaryDir dir;
    const std::string script = dir.filePath("mirror").toStdString(), out = dir.filePath("args").toStdString();
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " << out << "\necho \"$SDL_VIDEODRIVER\" >> " << out
          << "\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    x11::Windows launcher(*connection, mirrorId, "zembrin-target",
                          x11::LaunchCommand{{script, "--x", "a b; touch /tmp/no"}}, [] { return Point{}; });
    EXPECT_FALSE(windows->programPath("org.example.other"));
    x11::Windows missing(*connection, mirrorId, "zembrin-target", x11::LaunchCommand{{"no-such-program-here"}},
                         [] { return Point{}; });
    EXPECT_FALSE(missing.programPath(mirrorId));

    auto url = launcher.programPath(mirrorId);
    ASSERT_TRUE(url);
    launcher.openProgram(*url);
    std::string lines;
    for (int i = 0; i < 200 && lines.find("x11") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        lines.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(lines, "--x\na b; touch /tmp/no\nx11\n");  // each argument whole: no shell split it

    // Running already: its window is asked to become active, and nothing is started.
    Window mirror = makeWindow("zembrin-target", 0, 0, 100, 100, 1);
    actAsWindowManager({mirror}, None);
    XSelectInput(d, root, SubstructureRedirectMask);
    XSync(d, False);
    launcher.openProgram(*url);
    XSync(connection->display(), False);
    XEvent message{};
    bool asked = false;
    for (int i = 0; i < 100 && !asked; ++i) {
        while (XPending(d) && !asked) {
            XNextEvent(d, &message);
            asked = message.type == ClientMessage && message.xclient.window == mirror &&
                    message.xclient.message_type == XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(asked);
    XSelectInput(d, root, NoEventMask);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    testx::XServer server;
    if (!server.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
