// The console panel beside the real mirroring window: docked, following it,
// hidden when another window is in front, never taking the focus, and its pad
// driving the window like the keyboard does.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>

#include "Harness.h"
#include "XServer.h"

namespace {

using e2e::Received;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    Window id = None;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

/// Watches the X server from a connection of its own.
class Watcher {
public:
    Watcher() : display_(XOpenDisplay(nullptr)) {}
    ~Watcher() { XCloseDisplay(display_); }

    /// The program's console: a viewable override-redirect top-level of that process, 260 points wide.
    std::optional<Box> panel(pid_t pid, double scale = 1) {
        Window root = DefaultRootWindow(display_), parent, *children = nullptr;
        unsigned count = 0;
        std::optional<Box> found;
        if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return found;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display_, children[i], &a)) continue;
            if (!a.override_redirect || a.map_state != IsViewable || a.width != std::lround(260 * scale)) continue;
            if (pidOf(children[i]) != pid) continue;
            found = Box{a.x, a.y, a.width, a.height, children[i]};
        }
        if (children) XFree(children);
        return found;
    }

    /// Waits until the panel is shown where `want` says (or hidden when want gives false for every box).
    std::optional<Box> waitPanel(pid_t pid, const std::function<bool(const std::optional<Box>&)>& want,
                                 double seconds = 3, double scale = 1) {
        const double end = e2e::now() + seconds;
        std::optional<Box> box;
        while (e2e::now() < end) {
            box = panel(pid, scale);
            if (want(box)) return box;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return box;
    }

    Window focus() { return e2e::inputFocus(display_); }
    /// The window named in WM_TRANSIENT_FOR, or None.
    Window transientFor(Window window) {
        Window named = None;
        return XGetTransientForHint(display_, window, &named) ? named : None;
    }

    Window active() { return e2e::activeWindow(display_); }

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
    /// The desktop's scale: the console's points are this many pixels.
    virtual double scale() const { return 1; }

    void SetUp() override {
        e2e::setDesktopScale(scale());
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
        e2e::setDesktopScale(1);
    }

    Box frame() {
        Box b;
        target->geometry(b.x, b.y, b.width, b.height);
        return b;
    }
    /// Docked to the right of the window's content with the 14-point gap, bottoms level. The
    /// panel lies on whole points: at 2× up to a pixel off the window's own pixel edges.
    std::function<bool(const std::optional<Box>&)> dockedBeside(Box window) const {
        const double s = scale();
        return [window, s](const std::optional<Box>& p) {
            return p && std::abs(p->x - (window.right() + 14 * s)) <= s / 2 &&
                   std::abs(p->bottom() - window.bottom()) <= s / 2 && p->height > 200 * s;
        };
    }
    std::optional<Box> waitPanel(const std::function<bool(const std::optional<Box>&)>& want) {
        return watcher.waitPanel(zembrin->pid(), want, 3, scale());
    }
    static bool hidden(const std::optional<Box>& p) { return !p; }

    e2e::Input input;
    Watcher watcher;
    std::unique_ptr<e2e::Target> target;
    std::unique_ptr<e2e::Zembrin> zembrin;
};

class PanelAt : public Panel, public ::testing::WithParamInterface<double> {
protected:
    double scale() const override { return GetParam(); }
};

TEST_P(PanelAt, DocksBesideTheWindowFollowsItAndHidesBehindAnother) {
    auto docked = waitPanel(dockedBeside(frame()));
    ASSERT_TRUE(docked && dockedBeside(frame())(docked))
        << "panel " << (docked ? docked->x : -1) << "," << (docked ? docked->y : -1);

    target->moveResize(120, 100, 320, 560);
    const Box moved = frame();
    ASSERT_EQ(moved.width, 320);
    const double start = e2e::now();
    auto followed = waitPanel(dockedBeside(moved));
    EXPECT_TRUE(dockedBeside(moved)(followed)) << "the panel did not follow";
    EXPECT_LT(e2e::now() - start, 1.0) << "followed, but slower than a few follow ticks";

    e2e::Target other("other-app", 900, 100, 200, 200);
    ASSERT_TRUE(input.activate(other.window()));
    EXPECT_TRUE(hidden(waitPanel(hidden))) << "still shown behind another window";

    ASSERT_TRUE(input.activate(target->window()));
    EXPECT_TRUE(dockedBeside(moved)(waitPanel(dockedBeside(moved)))) << "not back";
}

TEST_P(PanelAt, NeverTakesTheFocusAndItsDownArrowSwipesTheWindow) {
    auto panel = waitPanel(dockedBeside(frame()));
    ASSERT_TRUE(panel);
    const Window focusBefore = watcher.focus();
    ASSERT_EQ(watcher.active(), target->window());
    // No manager handles it, so it names no window it belongs to (mutter would reject Qt's choice).
    EXPECT_EQ(watcher.transientFor(panel->id), None);

    // The pad's ↓: horizontally centred on the card, 48 points below the pad's centre
    // (the pad starts under a header of about 18 points and a 10-point margin).
    const int x = panel->x + std::lround(130 * scale()), y = panel->y + std::lround((10 + 18 + 4 + 96 + 48) * scale());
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
    EXPECT_TRUE(watcher.panel(zembrin->pid(), scale()));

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

// The display for a mirroring window whose centre lies on no display: the one
// holding the largest part of the window with the keyboard focus, whoever's it is.
TEST(PanelDisplays, AWindowCentredOnNoDisplayKeepsThePanelOnTheDisplayOfTheFocusedWindow) {
    const std::string display = std::getenv("DISPLAY");
    {
        testx::XServer own(true);  // a server of its own: its monitors are this test's
        ASSERT_TRUE(own.ok());
        e2e::setMonitors({{0, 0, 600, 800}, {700, 0, 580, 800}});  // a gap between the two
        e2e::Input input;
        // Its centre falls in the gap; most of it lies on the right-hand display.
        e2e::Target target("zembrin-target", 480, 60, 400, 640);
        ASSERT_TRUE(input.activate(target.window()));
        e2e::Zembrin zembrin({}, {"dockLeft=true"});
        ASSERT_TRUE(zembrin.waitReady(input)) << zembrin.output();
        // Docked left it would start at 480 − 14 − 260 = 206, on the primary display; clamped
        // into the display that holds most of the focused window, it starts 8 points inside it.
        Watcher watcher;
        auto panel = watcher.waitPanel(zembrin.pid(), [](const std::optional<Box>& p) { return p && p->x == 708; });
        EXPECT_TRUE(panel && panel->x == 708) << "panel at " << (panel ? panel->x : -1);
        EXPECT_EQ(zembrin.stop(SIGTERM), 0);
    }
    setenv("DISPLAY", display.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Scale, PanelAt, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1 ? "1x" : "2x"; });

}  // namespace
