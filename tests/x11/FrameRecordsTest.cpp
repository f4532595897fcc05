// The mirroring window's frame kept from structure events, against two private
// Xvfb servers: a bare one with a second screen, where the test moves, resizes
// and reparents by hand, and one with openbox, which frames, decorates and
// moves the window itself. Whatever happens, the frame answered is the
// server's; where the record follows the change, answering makes no request.
// gtest and Qt before X11's headers, whose macros (None, Bool …) break them.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/x11/FrameRecords.h"
#include "platform/x11/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <thread>

#include "XServer.h"

namespace {

using platform::Rect;

constexpr const char* mirrorId = "mirror";
constexpr long mirrorPid = 4242;

std::string bareDisplay;     // no window manager, two screens
std::string managedDisplay;  // openbox

class Frames : public ::testing::Test {
protected:
    void open(const std::string& name) {
        std::string reason;
        connection = x11::Connection::open(name.c_str(), reason);
        ASSERT_TRUE(connection) << reason;
        d = XOpenDisplay(name.c_str());
        ASSERT_TRUE(d);
        root = DefaultRootWindow(d);
        windows = std::make_unique<x11::Windows>(*connection, mirrorId, "zembrin-target", x11::LaunchCommand{},
                                                 x11::Geometry{});
    }
    void TearDown() override {
        windows.reset();
        connection.reset();
        if (d) XCloseDisplay(d);
    }

    /// A mapped window of the mirroring program's class.
    Window makeMirror(Window parent, int x, int y, int width, int height) {
        Window window = XCreateSimpleWindow(d, parent, x, y, width, height, 0, 0, 0);
        XClassHint hint{const_cast<char*>("zembrin-target"), const_cast<char*>("zembrin-target")};
        XSetClassHint(d, window, &hint);
        long pid = mirrorPid;
        XChangeProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        XMapWindow(d, window);
        XSync(d, False);
        return window;
    }
    /// What the server says: the content's corner in the root, and its size.
    std::optional<Rect> truth(Window window) {
        int x = 0, y = 0, gx = 0, gy = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        Window child, rootReturn;
        if (!XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child)) return std::nullopt;
        if (!XGetGeometry(d, window, &rootReturn, &gx, &gy, &width, &height, &border, &depth)) return std::nullopt;
        return Rect{{double(x), double(y)}, {double(width), double(height)}};
    }
    struct Answer {
        std::optional<Rect> frame;
        unsigned long requests = 0;
    };
    /// The frame as a gesture asks for it, position then size, and how many requests that made.
    Answer ask(Window window) {
        // Every request Xlib sends takes the next serial: an unchanged one means no request, so no round trip.
        const unsigned long before = NextRequest(connection->display());
        auto place = windows->place(window);
        Answer answer{std::nullopt, NextRequest(connection->display()) - before};
        if (place) answer.frame = place->frame;
        return answer;
    }
    /// Whether the mirroring program has a shown window (it and every ancestor mapped).
    bool shown() {
        for (platform::WindowId window : windows->windowsOf(mirrorPid))
            if (auto place = windows->place(window); place && place->shown) return true;
        return false;
    }
    /// The server has done the test's requests, and the events they caused wait unread in the
    /// backend's queue, as a move's may when a key comes.
    void queued() {
        XSync(d, False);
        XSync(connection->display(), False);
    }
    /// … and the backend has read them and done what they asked for (a walk of the ancestry).
    void settled() {
        for (int i = 0; i < 3; ++i) {
            queued();
            connection->pump();
            QCoreApplication::processEvents();
        }
    }
    /// Known as the mirroring window, asked for once (from the server) and followed since.
    void follow(Window window) {
        ASSERT_TRUE(windows->isMirrorWindow(window));
        EXPECT_GT(ask(window).requests, 0u);
        settled();
        const Answer kept = ask(window);
        EXPECT_EQ(kept.frame, truth(window));
        EXPECT_EQ(kept.requests, 0u);
    }
    template <class Condition>
    bool waitFor(Condition condition) {
        for (int i = 0; i < 300; ++i) {
            XSync(d, False);
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::unique_ptr<x11::Connection> connection;
    std::unique_ptr<x11::Windows> windows;
    Display* d = nullptr;
    Window root = None;
};

// ------------------------------------------------------------ by hand

class BareFrames : public Frames {
protected:
    void SetUp() override { open(bareDisplay); }

    /// A window in a frame in an outer frame, as a manager with a wrapper keeps it, and a second
    /// frame beside them.
    struct Nest {
        Window outer, frame, mirror, other;
    };
    Nest nest() {
        Nest n{};
        n.outer = XCreateSimpleWindow(d, root, 40, 20, 800, 900, 0, 0, 0);
        n.frame = XCreateSimpleWindow(d, n.outer, 60, 30, 500, 860, 0, 0, 0);
        n.other = XCreateSimpleWindow(d, root, 900, 100, 300, 600, 0, 0, 0);
        XMapWindow(d, n.frame);
        XMapWindow(d, n.outer);
        XMapWindow(d, n.other);
        n.mirror = makeMirror(n.frame, 10, 30, 400, 800);
        return n;
    }
    void remove(const Nest& n) {
        // Whichever still exists (errors are kept, not fatal).
        XDestroyWindow(d, n.mirror);
        XDestroyWindow(d, n.outer);
        XDestroyWindow(d, n.other);
        settled();
    }
    /// What a window manager tells its client: where it lies, in root coordinates.
    void sendConfigure(Window window, int x, int y, int width, int height) {
        XEvent event{};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.event = window;
        event.xconfigure.window = window;
        event.xconfigure.x = x;
        event.xconfigure.y = y;
        event.xconfigure.width = width;
        event.xconfigure.height = height;
        XSendEvent(d, window, False, StructureNotifyMask, &event);
    }
};

TEST_F(BareFrames, EveryChangeIsAnsweredAsTheServerSaysAndTheOnesFollowedWithoutARequest) {
    struct Change {
        const char* what;
        std::function<void(const Nest&)> act;
        bool followed;  // answered from the record while the change's events still wait unread
        bool shown;
        std::function<void(const Nest&)> then = nullptr;  // a change after it, once caught up: followed
    };
    const Change changes[] = {
        {"the window moves in its frame", [&](const Nest& n) { XMoveWindow(d, n.mirror, 20, 45); }, true, true},
        {"the window is resized", [&](const Nest& n) { XResizeWindow(d, n.mirror, 300, 500); }, true, true},
        {"the window's border widens", [&](const Nest& n) { XSetWindowBorderWidth(d, n.mirror, 4); }, true, true},
        {"its frame moves", [&](const Nest& n) { XMoveWindow(d, n.frame, 5, 70); }, true, true},
        {"the outer frame moves, resizes and grows a border",
         [&](const Nest& n) {
             XMoveResizeWindow(d, n.outer, 200, 10, 700, 700);
             XSetWindowBorderWidth(d, n.outer, 3);
         },
         true, true},
        {"several moves, of which the last counts",
         [&](const Nest& n) {
             XMoveWindow(d, n.frame, 1, 1);
             XMoveWindow(d, n.mirror, 2, 2);
             XMoveWindow(d, n.frame, 30, 40);
             XMoveWindow(d, n.outer, 0, 0);
         },
         true, true},
        {"its frame is unmapped, then mapped again", [&](const Nest& n) { XUnmapWindow(d, n.frame); }, true, false,
         [&](const Nest& n) { XMapWindow(d, n.frame); }},
        {"reparented by hand into another frame, which then moves",
         [&](const Nest& n) { XReparentWindow(d, n.mirror, n.other, 7, 9); }, false, true,
         [&](const Nest& n) { XMoveWindow(d, n.other, 850, 150); }},
        {"its frame reparented into another, which then moves",
         [&](const Nest& n) { XReparentWindow(d, n.frame, n.other, 3, 4); }, false, true,
         [&](const Nest& n) { XMoveWindow(d, n.other, 850, 150); }},
        {"back to the root, then moved there", [&](const Nest& n) { XReparentWindow(d, n.mirror, root, 500, 60); },
         false, true, [&](const Nest& n) { XMoveWindow(d, n.mirror, 520, 80); }},
        {"a configure sent by another program, which says something else",
         [&](const Nest& n) { sendConfigure(n.mirror, 0, 0, 400, 800); }, false, true},
        {"a configure sent by a window manager, saying where the window lies",
         [&](const Nest& n) { sendConfigure(n.mirror, 110, 80, 400, 800); }, true, true},
        {"the window is destroyed", [&](const Nest& n) { XDestroyWindow(d, n.mirror); }, false, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const Nest n = nest();
        follow(n.mirror);
        ASSERT_EQ(truth(n.mirror), (Rect{{110, 80}, {400, 800}}));

        c.act(n);
        queued();
        const Answer first = ask(n.mirror);
        EXPECT_EQ(first.frame, truth(n.mirror));
        EXPECT_EQ(first.requests == 0, c.followed) << first.requests << " requests";  // else asked the server
        EXPECT_EQ(shown(), c.shown);

        settled();
        const Answer caughtUp = ask(n.mirror);
        EXPECT_EQ(caughtUp.frame, truth(n.mirror));
        EXPECT_EQ(caughtUp.requests == 0, caughtUp.frame.has_value());  // walked again after a reparent

        if (c.then) {
            c.then(n);
            queued();
            const Answer after = ask(n.mirror);
            EXPECT_EQ(after.frame, truth(n.mirror));
            EXPECT_EQ(after.requests, 0u);
            EXPECT_TRUE(shown());
        }
        remove(n);
    }
}

TEST_F(BareFrames, EventsSentBeforeAWalkDoNotUndoIt) {
    // The record on its own, so that the walk comes exactly between the events being read and dispatched.
    x11::FrameRecords records(*connection);
    const Nest n = nest();
    auto server = [&]() -> std::optional<x11::RootArea> {
        auto t = truth(n.mirror);
        if (!t) return std::nullopt;
        return x11::RootArea{int(t->minX()), int(t->minY()), unsigned(t->width()), unsigned(t->height()), true};
    };
    XSync(connection->display(), False);
    XEvent ignored;
    while (XPending(connection->display())) XNextEvent(connection->display(), &ignored);
    EXPECT_FALSE(records.recorded(n.mirror));  // not followed yet
    records.buildWanted();
    EXPECT_EQ(records.recorded(n.mirror), server());

    // A move in the old frame, then a reparent: the walk after them already has both.
    XMoveWindow(d, n.mirror, 50, 60);
    XReparentWindow(d, n.mirror, n.other, 7, 9);
    queued();
    EXPECT_FALSE(records.recorded(n.mirror));  // dropped on seeing the reparent
    records.buildWanted();
    while (XPending(connection->display())) {
        XEvent event;
        XNextEvent(connection->display(), &event);
        records.apply(event);
    }
    EXPECT_EQ(records.recorded(n.mirror), server());
    remove(n);
}

TEST_F(BareFrames, AWindowOnAnotherScreenIsNeverAnsweredFromARecord) {
    ASSERT_GE(ScreenCount(d), 2);
    // At (10, 20) of its own screen: a record in this screen's coordinates would place gestures there.
    const Window elsewhere = makeMirror(RootWindow(d, 1), 10, 20, 300, 400);
    ASSERT_TRUE(windows->isMirrorWindow(elsewhere));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Answer answer = ask(elsewhere);
        EXPECT_FALSE(answer.frame);  // not on this screen, as the server says
        EXPECT_GT(answer.requests, 0u);
        settled();
    }
    XDestroyWindow(d, elsewhere);
    XSync(d, False);
}

// ------------------------------------------------------- under openbox

class ManagedFrames : public Frames {
protected:
    void SetUp() override { open(managedDisplay); }

    Window parentOf(Window window) {
        Window rootReturn = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, window, &rootReturn, &parent, &children, &count)) return None;
        if (children) XFree(children);
        return parent;
    }
    bool framed(Window window) {
        XWindowAttributes attributes;
        return parentOf(window) != root && XGetWindowAttributes(d, window, &attributes) &&
               attributes.map_state == IsViewable;
    }
    /// Waits for the manager to finish: the frame differs from before, then holds still.
    bool changedFrom(Window window, std::optional<Rect> before) {
        if (!waitFor([&] { return truth(window) != before; })) return false;
        return stillFor(window);
    }
    bool stillFor(Window window) {
        auto last = truth(window);
        for (int still = 0, i = 0; still < 5 && i < 300; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto now = truth(window);
            still = now == last ? still + 1 : 0;
            last = now;
        }
        return true;
    }
    void clientMessage(Window window, const char* type, std::vector<long> data) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(d, type, False);
        event.xclient.format = 32;
        for (size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
        XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
};

TEST_F(ManagedFrames, TheWindowManagersFramingAndMovesAreAnsweredAsTheServerSaysAndThenWithoutARequest) {
    struct Change {
        const char* what;
        std::function<bool(Window)> act;  // false when the manager did not do it
    };
    const Change changes[] = {
        {"framed and decorated by the manager", [&](Window) { return true; }},
        {"the program moves its window",
         [&](Window w) {
             const auto before = truth(w);
             XMoveWindow(d, w, 300, 200);
             return changedFrom(w, before);
         }},
        {"the program resizes its window",
         [&](Window w) {
             const auto before = truth(w);
             XResizeWindow(d, w, 320, 480);
             return changedFrom(w, before);
         }},
        {"the manager maximises it",
         [&](Window w) {
             const auto before = truth(w);
             clientMessage(w, "_NET_WM_STATE",
                           {1, long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                            long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 1});
             return changedFrom(w, before);
         }},
        {"its decorations are taken away",
         [&](Window w) {
             const auto before = truth(w);
             const Atom hints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
             long motif[5] = {2, 0, 0, 0, 0};  // decorations given: none
             XChangeProperty(d, w, hints, hints, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
             return changedFrom(w, before);
         }},
        {"withdrawn (unframed), then shown again in a new frame",
         [&](Window w) {
             XWithdrawWindow(d, w, DefaultScreen(d));
             if (!waitFor([&] { return parentOf(w) == root; })) return false;
             XMapWindow(d, w);
             return waitFor([&] { return framed(w); }) && stillFor(w);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const Window mirror = makeMirror(root, 100, 100, 400, 600);
        ASSERT_TRUE(waitFor([&] { return framed(mirror); }) && stillFor(mirror));
        follow(mirror);
        // The decorations: the content lies inside the manager's frame, below its title.
        Window frame = mirror;
        while (parentOf(frame) != root) frame = parentOf(frame);
        XWindowAttributes outer;
        ASSERT_TRUE(XGetWindowAttributes(d, frame, &outer));
        EXPECT_GT(truth(mirror)->minY(), outer.y);

        ASSERT_TRUE(c.act(mirror));
        queued();
        EXPECT_EQ(ask(mirror).frame, truth(mirror));
        settled();
        const Answer caughtUp = ask(mirror);
        EXPECT_EQ(caughtUp.frame, truth(mirror));
        EXPECT_EQ(caughtUp.requests, 0u);

        XDestroyWindow(d, mirror);
        settled();
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testx::XServer bare(false, {"-screen", "1", "640x480x24"});
    testx::XServer managed(true);
    if (!bare.ok() || !managed.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    bareDisplay = bare.display();
    managedDisplay = managed.display();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
