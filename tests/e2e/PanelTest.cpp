// The console panel beside the real mirroring window: docked, following it,
// hidden when another window is in front, never taking the focus, and its pad
// driving the window like the keyboard does.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <thread>

#include "Harness.h"

namespace {

using e2e::Received;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

/// Watches the X server from a connection of its own.
class Watcher {
public:
    Watcher() : display_(XOpenDisplay(nullptr)) {}
    ~Watcher() { XCloseDisplay(display_); }

    /// The program's console: a viewable override-redirect top-level of that process, 260 wide.
    std::optional<Box> panel(pid_t pid) {
        Window root = DefaultRootWindow(display_), parent, *children = nullptr;
        unsigned count = 0;
        std::optional<Box> found;
        if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return found;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display_, children[i], &a)) continue;
            if (!a.override_redirect || a.map_state != IsViewable || a.width != 260) continue;
            if (pidOf(children[i]) != pid) continue;
            found = Box{a.x, a.y, a.width, a.height};
        }
        if (children) XFree(children);
        return found;
    }

    /// Waits until the panel is shown where `want` says (or hidden when want gives false for every box).
    std::optional<Box> waitPanel(pid_t pid, const std::function<bool(const std::optional<Box>&)>& want,
                                 double seconds = 3) {
        const double end = e2e::now() + seconds;
        std::optional<Box> box;
        while (e2e::now() < end) {
            box = panel(pid);
            if (want(box)) return box;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return box;
    }

    Window focus() {
        Window window;
        int revert;
        XGetInputFocus(display_, &window, &revert);
        return window;
    }

    Window active() {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        Window window = 0;
        XGetWindowProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "_NET_ACTIVE_WINDOW", False), 0,
                           1, False, XA_WINDOW, &type, &format, &n, &after, &data);
        if (data && n == 1) window = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return window;
    }

private:
    pid_t pidOf(Window window) {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &n, &after, &data);
        if (data && n == 1) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }

    Display* display_;
};

class Panel : public ::testing::Test {
protected:
    void SetUp() override {
        target = std::make_unique<e2e::Target>("zembrin-target", 300, 60, 360, 640);
        ASSERT_TRUE(input.activate(target->window()));
        zembrin = std::make_unique<e2e::Zembrin>();
        ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
        ASSERT_TRUE(zembrin->waitClaiming(input, true)) << zembrin->output();
    }
    void TearDown() override {
        if (zembrin && zembrin->pid() > 0) {
            EXPECT_EQ(zembrin->stop(SIGTERM), 0);
        }
        if (HasFailure() && zembrin) std::fprintf(stderr, "zembrin said:\n%s\n", zembrin->output().c_str());
    }

    Box frame() {
        Box b;
        target->geometry(b.x, b.y, b.width, b.height);
        return b;
    }
    /// Docked to the right of the window's content with the 14-point gap, bottoms level.
    static std::function<bool(const std::optional<Box>&)> dockedBeside(Box window) {
        return [window](const std::optional<Box>& p) {
            return p && p->x == window.right() + 14 && p->bottom() == window.bottom();
        };
    }
    static bool hidden(const std::optional<Box>& p) { return !p; }

    e2e::Input input;
    Watcher watcher;
    std::unique_ptr<e2e::Target> target;
    std::unique_ptr<e2e::Zembrin> zembrin;
};

TEST_F(Panel, DocksBesideTheWindowFollowsItAndHidesBehindAnother) {
    auto docked = watcher.waitPanel(zembrin->pid(), dockedBeside(frame()));
    ASSERT_TRUE(docked && dockedBeside(frame())(docked))
        << "panel " << (docked ? docked->x : -1) << "," << (docked ? docked->y : -1);

    target->moveResize(120, 100, 320, 560);
    const Box moved = frame();
    ASSERT_EQ(moved.width, 320);
    const double start = e2e::now();
    auto followed = watcher.waitPanel(zembrin->pid(), dockedBeside(moved));
    EXPECT_TRUE(dockedBeside(moved)(followed)) << "the panel did not follow";
    EXPECT_LT(e2e::now() - start, 1.0) << "followed, but slower than a few follow ticks";

    e2e::Target other("other-app", 900, 100, 200, 200);
    ASSERT_TRUE(input.activate(other.window()));
    EXPECT_TRUE(hidden(watcher.waitPanel(zembrin->pid(), hidden))) << "still shown behind another window";

    ASSERT_TRUE(input.activate(target->window()));
    EXPECT_TRUE(dockedBeside(moved)(watcher.waitPanel(zembrin->pid(), dockedBeside(moved)))) << "not back";
}

TEST_F(Panel, NeverTakesTheFocusAndItsDownArrowSwipesTheWindow) {
    auto panel = watcher.waitPanel(zembrin->pid(), dockedBeside(frame()));
    ASSERT_TRUE(panel);
    const Window focusBefore = watcher.focus();
    ASSERT_EQ(watcher.active(), target->window());

    // The pad's ↓: horizontally centred on the card, 48 points below the pad's centre
    // (the pad starts under a header of about 18 points and a 10-point margin).
    const int x = panel->x + 130, y = panel->y + 10 + 18 + 4 + 96 + 48;
    input.moveTo(x, y);
    target->clear();
    input.button(1, true);
    input.button(1, false);

    // The click's own press and release on the pad, then the fling: a left drag in the window.
    ASSERT_TRUE(target->waitFor(
        [](const std::vector<Received>& all) {
            int moves = 0;
            for (const auto& r : all) moves += r.type == MotionNotify;
            for (const auto& r : all)
                if (r.type == ButtonRelease && r.detail == 1) return moves >= 20;
            return false;
        },
        3))
        << "the click on the pad did not swipe the window";
    EXPECT_EQ(watcher.focus(), focusBefore) << "the panel took the keyboard focus";
    EXPECT_EQ(watcher.active(), target->window()) << "the mirroring window is no longer the active one";
    // The panel stays put: the click did not make the window manager move or hide it.
    EXPECT_TRUE(watcher.panel(zembrin->pid()));

    // Keys still reach zembrin's claim, so the mirroring window kept its front place.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the swipe cool-down
    target->clear();
    input.tap("Up");
    EXPECT_TRUE(target->waitFor(
        [](const std::vector<Received>& all) {
            for (const auto& r : all)
                if (r.type == ButtonPress && r.detail == 1) return true;
            return false;
        },
        3));
}

}  // namespace
