// The real zembrin in a Wayland session: weston with its X11 backend, nested in
// a private Xvfb (which gives it a real seat: XTest input on Xvfb is the user's
// keyboard and mouse), with Xwayland. The mirroring window and zembrin are X11
// clients of Xwayland; the keys come in through the compositor. weston's
// Xwayland window manager keeps no client list, so the window must be found in
// the tree. Where weston or Xwayland cannot start, the tests are skipped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "Harness.h"
#include "XServer.h"

namespace {

using e2e::Received;
namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// weston on the private Xvfb (the DISPLAY when started), with Xwayland on a display of its own.
class Compositor {
public:
    explicit Compositor(const std::string& outerDisplay) : outer_(outerDisplay) {
        char pattern[] = "/tmp/zembrin-wayland-XXXXXX";
        runtime_ = mkdtemp(pattern);  // mode 0700, as XDG_RUNTIME_DIR must be
        socket_ = "zembrin-" + std::to_string(getpid());
        const fs::path log = fs::path(runtime_) / "weston.log";
        pid_ = testx::spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland", "--no-config",
                             "--socket=" + socket_, "--width=1024", "--height=700", "--idle-time=0"},
                            {"XDG_RUNTIME_DIR=" + runtime_, "DISPLAY=" + outer_}, log.string());
        // Xwayland is started on the first connection to the display weston announces.
        const std::regex listening("xserver listening on display (:[0-9]+)");
        for (int i = 0; i < 200 && xwayland_.empty(); ++i) {
            std::smatch found;
            const std::string text = readFile(log);
            if (std::regex_search(text, found, listening)) xwayland_ = found[1];
            if (testx::waitExit(pid_, std::chrono::milliseconds(0))) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (xwayland_.empty()) {
            const std::string said = readFile(log);
            why_ = said.empty() ? "weston could not be run (the weston package is missing?)"
                                : "weston did not start with Xwayland: " + said.substr(0, 2000);
            return;
        }
        for (int i = 0; i < 100 && !ok(); ++i) {
            if (Display* d = XOpenDisplay(xwayland_.c_str())) {
                XCloseDisplay(d);
                ready_ = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        if (!ready_) why_ = "Xwayland on " + xwayland_ + " accepted no connection: " + readFile(log).substr(0, 2000);
    }
    ~Compositor() {
        if (pid_ > 0) testx::stop(pid_);
        fs::remove_all(runtime_);
    }

    bool ok() const { return ready_; }
    const std::string& why() const { return why_; }
    const std::string& xwayland() const { return xwayland_; }
    const std::string& outer() const { return outer_; }
    const std::string& socket() const { return socket_; }
    const std::string& runtime() const { return runtime_; }
    std::string log() const { return readFile(fs::path(runtime_) / "weston.log"); }

private:
    std::string outer_, runtime_, socket_, xwayland_, why_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

Compositor* compositor = nullptr;

/// The user's keyboard and mouse: XTest on the Xvfb weston runs in, so input reaches weston's seat.
class Seat {
public:
    explicit Seat(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~Seat() { XCloseDisplay(display_); }
    void tap(const char* keysymName) {
        const unsigned code = XKeysymToKeycode(display_, XStringToKeysym(keysymName));
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }
    /// Clicks at a point of weston's output, entering its window from outside so weston follows the pointer.
    void click(int x, int y) {
        XTestFakeMotionEvent(display_, -1, 1270, 790, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
    }
    /// The screen as weston composed it, one 0xRRGGBB value a pixel.
    struct Shot {
        int width = 0, height = 0;
        std::vector<unsigned long> pixels;
        /// The mean colour of a box.
        std::array<double, 3> mean(int x, int y, int w, int h) const {
            std::array<double, 3> sum{};
            int n = 0;
            for (int j = std::max(0, y); j < std::min(height, y + h); ++j) {
                for (int i = std::max(0, x); i < std::min(width, x + w); ++i, ++n) {
                    const unsigned long pixel = pixels[size_t(j) * width + i];
                    sum[0] += (pixel >> 16) & 0xff;
                    sum[1] += (pixel >> 8) & 0xff;
                    sum[2] += pixel & 0xff;
                }
            }
            for (double& channel : sum) channel /= std::max(1, n);
            return sum;
        }
    };
    Shot shoot() {
        Shot shot{1024, 700, {}};
        XImage* image =
            XGetImage(display_, DefaultRootWindow(display_), 0, 0, shot.width, shot.height, AllPlanes, ZPixmap);
        if (!image) return shot;
        shot.pixels.reserve(size_t(shot.width) * shot.height);
        for (int j = 0; j < shot.height; ++j)
            for (int i = 0; i < shot.width; ++i) shot.pixels.push_back(XGetPixel(image, i, j));
        XDestroyImage(image);
        return shot;
    }

private:
    Display* display_;
};

/// Reads Xwayland's state from a connection of its own.
class Watcher {
public:
    Watcher() : display_(XOpenDisplay(nullptr)) {}
    ~Watcher() { XCloseDisplay(display_); }

    Window active() { return e2e::activeWindow(display_); }
    bool hasRootProperty(const char* name) {
        int count = 0;
        Atom* atoms = XListProperties(display_, DefaultRootWindow(display_), &count);
        const Atom wanted = XInternAtom(display_, name, False);
        const bool found = std::find(atoms, atoms + count, wanted) != atoms + count;
        if (atoms) XFree(atoms);
        return found;
    }
    /// The console: a viewable override-redirect top-level 260 wide, of the given process.
    std::optional<std::array<int, 4>> panel(pid_t pid) {
        Window root = DefaultRootWindow(display_), parent, *children = nullptr;
        unsigned count = 0;
        std::optional<std::array<int, 4>> found;
        if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return found;
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display_, children[i], &a)) continue;
            if (!a.override_redirect || a.map_state != IsViewable || a.width != 260) continue;
            Atom type;
            int format;
            unsigned long n = 0, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                               &data);
            const bool ours = data && n == 1 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
            if (data) XFree(data);
            if (ours) found = std::array<int, 4>{a.x, a.y, a.width, a.height};
        }
        if (children) XFree(children);
        return found;
    }

private:
    Display* display_;
};

template <class Condition>
bool eventually(Condition condition, double seconds = 5) {
    const double end = e2e::now() + seconds;
    while (e2e::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

std::vector<Received> only(const std::vector<Received>& all, int type, unsigned detail) {
    std::vector<Received> picked;
    for (const auto& r : all)
        if (r.type == type && r.detail == detail) picked.push_back(r);
    return picked;
}

class UnderWeston : public ::testing::Test {
protected:
    void SetUp() override {
        if (!compositor->ok()) GTEST_SKIP() << compositor->why();
    }
    void TearDown() override {
        if (zembrin && zembrin->pid() > 0) {
            EXPECT_EQ(zembrin->stop(SIGTERM), 0);
        }
        if (HasFailure() && zembrin) std::fprintf(stderr, "zembrin said:\n%s\n", zembrin->output().c_str());
        if (HasFailure()) std::fprintf(stderr, "weston said:\n%s\n", compositor->log().c_str());
    }

    /// The mirroring window, made active the way a user does it: a click through weston's seat.
    void showMirror() {
        target = std::make_unique<e2e::Target>("zembrin-target", 80, 60, 300, 560);
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(eventually([&] {
            target->geometry(x, y, width, height);
            return width == 300;
        }));
        // weston's Xwayland manager keeps X and output coordinates alike; its output is at the Xvfb's corner.
        ASSERT_TRUE(eventually([&] {
            seat.click(x + width / 2, y + height / 2);
            return watcher.active() == target->window();
        }));
        // The activating click reaches the window too: let it arrive before the test looks.
        target->waitFor([](const std::vector<Received>& all) { return !only(all, 5, 1).empty(); }, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        target->clear();
    }

    Seat seat{compositor->outer()};
    Watcher watcher;
    e2e::Input input;  // on Xwayland: sees the grabs as another client would
    std::unique_ptr<e2e::Target> target;
    std::unique_ptr<e2e::Zembrin> zembrin;
};

TEST_F(UnderWeston, AnX11MirrorWindowIsTrackedDrivenAndGetsItsConsole) {
    EXPECT_FALSE(watcher.hasRootProperty("_NET_CLIENT_LIST")) << "weston's manager keeps a client list now";
    showMirror();
    const auto before = seat.shoot();
    zembrin = std::make_unique<e2e::Zembrin>();
    ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
    // The window is found in front, so the pad keys are claimed.
    ASSERT_TRUE(zembrin->waitClaiming(input, true)) << zembrin->output();

    int x, y, width, height;
    target->geometry(x, y, width, height);
    seat.tap("Down");  // through Xvfb, weston and Xwayland, as the user's key
    ASSERT_TRUE(target->waitFor([](const std::vector<Received>& all) { return !only(all, 5, 1).empty(); }))
        << "the swipe's fling";
    const auto seen = target->received();
    const Received press = only(seen, 4, 1).front(), lift = only(seen, 5, 1).front();
    EXPECT_NEAR(press.x, 0.5 * width, 1);
    EXPECT_NEAR(press.y, 0.80 * height, 1);  // the finger goes up the picture
    EXPECT_NEAR(lift.y, 0.14 * height, 1);
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](const Received& r) { return r.type == 6; }), 20);
    EXPECT_TRUE(only(seen, 2, input.keycode("Down")).empty()) << "the key itself was ours";

    target->clear();
    seat.tap("space");
    ASSERT_TRUE(target->waitFor([](const std::vector<Received>& all) { return !only(all, 4, 1).empty(); }));
    const auto click = only(target->received(), 4, 1).front();
    EXPECT_NEAR(click.x, 0.5 * width, 1);
    EXPECT_NEAR(click.y, 0.45 * height, 1);

    // The console docks beside the window, in Xwayland and on the screen weston composes.
    std::optional<std::array<int, 4>> panel;
    ASSERT_TRUE(eventually([&] { return (panel = watcher.panel(zembrin->pid())).has_value(); }))
        << "no console on Xwayland";
    EXPECT_NEAR((*panel)[0], x + width, 24) << "to the right of the window";
    const auto [px, py, pw, ph] = *panel;
    std::array<double, 3> was = before.mean(px, py, pw, ph), is{};
    ASSERT_TRUE(eventually([&] {  // weston shows it with its next frame
        is = seat.shoot().mean(px, py, pw, ph);
        return std::abs(is[0] - was[0]) + std::abs(is[1] - was[1]) + std::abs(is[2] - was[2]) > 30;
    }));
    double change = 0;
    for (int c = 0; c < 3; ++c) change += std::abs(is[c] - was[c]);
    EXPECT_GT(change, 30) << "the console's pixels are on the screen";
    EXPECT_THAT(zembrin->output(), ::testing::Not(::testing::HasSubstr("does not carry out")));
}

TEST_F(UnderWeston, AMirrorShowingANativeWaylandWindowIsSaidOnce) {
    // weston-terminal stands in for a mirroring program that opened a Wayland window.
    zembrin = std::make_unique<e2e::Zembrin>(std::vector<std::string>{"--", "weston-terminal"});
    ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
    const pid_t terminal = testx::spawn({"weston-terminal"}, {"WAYLAND_DISPLAY=" + compositor->socket()});
    const bool said =
        eventually([&] { return zembrin->output().find("shows a native Wayland window") != std::string::npos; }, 10);
    testx::stop(terminal);
    EXPECT_TRUE(said) << zembrin->output();
    const std::string out = zembrin->output();
    EXPECT_THAT(out, ::testing::HasSubstr("weston-terminal (process " + std::to_string(terminal) + ")"));
    EXPECT_EQ(out.find("native Wayland window"), out.rfind("native Wayland window")) << "said once";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    testx::XServer outer;
    if (!outer.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    Compositor weston(outer.display());
    compositor = &weston;
    if (weston.ok()) {
        // Everything else in this test is a client of Xwayland, in a Wayland session.
        setenv("DISPLAY", weston.xwayland().c_str(), 1);
        setenv("WAYLAND_DISPLAY", weston.socket().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", weston.runtime().c_str(), 1);
        setenv("XDG_SESSION_TYPE", "wayland", 1);
    }
    const int result = RUN_ALL_TESTS();
    compositor = nullptr;
    return result;
}
