// The real zembrin in Wayland sessions: weston, KWin and mutter, each with its X11
// backend nested in a private Xvfb (which gives it a real seat: XTest input on
// Xvfb is the user's keyboard and mouse), with Xwayland. The mirroring window and
// zembrin are X11 clients of Xwayland; the keys come in through the compositor.
// weston's Xwayland window manager keeps no client list, so the window must be
// found in the tree. Where a compositor is missing or cannot start, its tests are
// skipped (tests/wayland-desktops.sh installs KWin and mutter and runs them).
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
#include <functional>
#include <map>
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

/// Where a desktop's clients find it; the compositor makes its session the process's own while it runs.
const char* const sessionVariables[] = {"DISPLAY",          "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                        "XDG_SESSION_TYPE", "XAUTHORITY",      "QT_QPA_PLATFORM"};

/// A program's path on PATH, or empty.
std::string onPath(const std::string& name) {
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
    return {};
}

/// The Wayland compositors of the common Linux desktops, each with Xwayland.
enum class Desktop { weston, kwin, mutter };

std::string nameOf(Desktop desktop) {
    switch (desktop) {
        case Desktop::weston: return "weston";
        case Desktop::kwin: return "KWin";
        case Desktop::mutter: return "mutter";
    }
    return {};
}

void PrintTo(Desktop desktop, std::ostream* out) { *out << nameOf(desktop); }

/// A compositor on the private Xvfb (its X11 backend: XTest input on that Xvfb is the seat's), with
/// Xwayland on a display of its own. While it runs, its session is this process's environment.
class Compositor {
public:
    Compositor(Desktop desktop, const std::string& outerDisplay) : desktop_(desktop), outer_(outerDisplay) {
        for (const char* name : sessionVariables)
            if (const char* value = getenv(name)) saved_[name] = value;
        char pattern[] = "/tmp/zembrin-wayland-XXXXXX";
        runtime_ = mkdtemp(pattern);  // mode 0700, as XDG_RUNTIME_DIR must be
        socket_ = "zembrin-" + std::to_string(getpid());
        switch (desktop) {
            case Desktop::weston: startWeston(); break;
            case Desktop::kwin: startKWin(); break;
            case Desktop::mutter: startMutter(); break;
        }
        if (xwayland_.empty()) return;
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        if (!xauthority_.empty()) setenv("XAUTHORITY", xauthority_.c_str(), 1);
        for (int i = 0; i < 100 && !ok(); ++i) {
            if (Display* d = XOpenDisplay(xwayland_.c_str())) {
                XCloseDisplay(d);
                ready_ = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        if (!ready_) {
            why_ = "Xwayland on " + xwayland_ + " accepted no connection: " + log().substr(0, 2000);
            return;
        }
        // Everything started from here on is a client of Xwayland, in a Wayland session.
        setenv("DISPLAY", xwayland_.c_str(), 1);
        setenv("WAYLAND_DISPLAY", socket_.c_str(), 1);
        setenv("XDG_SESSION_TYPE", "wayland", 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~Compositor() {
        if (pid_ > 0) testx::stop(pid_);
        if (bus_ > 0) testx::stop(bus_);
        for (const char* name : sessionVariables) {
            auto was = saved_.find(name);
            if (was != saved_.end())
                setenv(name, was->second.c_str(), 1);
            else
                unsetenv(name);
        }
        fs::remove_all(runtime_);
    }

    bool ok() const { return ready_; }
    const std::string& why() const { return why_; }
    const std::string& xwayland() const { return xwayland_; }
    const std::string& outer() const { return outer_; }
    const std::string& socket() const { return socket_; }
    const std::string& runtime() const { return runtime_; }
    std::string log() const { return readFile(logFile()); }
    /// The size of its output, a window at the Xvfb's corner.
    std::pair<int, int> output() const {
        return desktop_ == Desktop::weston ? std::pair{1024, 700}
               : desktop_ == Desktop::kwin ? std::pair{1200, 860}
                                           : std::pair{800, 600};  // mutter's nested default
    }

private:
    fs::path logFile() const { return fs::path(runtime_) / "compositor.log"; }

    /// Waits for the log, or a file the session writes, to name Xwayland's display.
    void awaitDisplay(const std::function<std::string()>& named, double seconds = 20) {
        for (int i = 0; i < seconds * 20 && xwayland_.empty(); ++i) {
            xwayland_ = named();
            if (!xwayland_.empty() || testx::waitExit(pid_, std::chrono::milliseconds(0))) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (xwayland_.empty()) {
            const std::string said = log();
            why_ = said.empty() ? nameOf(desktop_) + " could not be run"
                                : nameOf(desktop_) + " did not start with Xwayland: " + said.substr(0, 2000);
        }
    }
    std::function<std::string()> fromLog(const std::string& pattern) {
        return [this, pattern] {
            std::smatch found;
            const std::string text = log();
            return std::regex_search(text, found, std::regex(pattern)) ? found[1].str() : std::string();
        };
    }
    /// KWin and mutter want a session bus: a private one, stopped with them.
    std::string startBus() {
        const fs::path socket = fs::path(runtime_) / "bus";
        bus_ = testx::spawn({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string()}, {},
                            (fs::path(runtime_) / "bus.log").string());
        for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return "DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket.string();
    }

    void startWeston() {
        if (onPath("weston").empty()) {
            why_ = "weston is not installed";
            return;
        }
        pid_ = testx::spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland", "--no-config",
                             "--socket=" + socket_, "--width=1024", "--height=700", "--idle-time=0"},
                            {"XDG_RUNTIME_DIR=" + runtime_, "DISPLAY=" + outer_}, logFile().string());
        // Xwayland is started on the first connection to the display weston announces.
        awaitDisplay(fromLog("xserver listening on display (:[0-9]+)"));
    }
    void startKWin() {
        const std::string installed = onPath("kwin_wayland");
        if (installed.empty()) {
            why_ = "KWin is not installed (tests/wayland-desktops.sh installs it)";
            return;
        }
        // The installed binary carries a file capability, which a container without CAP_SYS_RESOURCE
        // refuses to run; a copy has none. KWin finds its parts by its own name, so the name stays.
        const fs::path copy = fs::path(runtime_) / "kwin" / "kwin_wayland";
        fs::create_directories(copy.parent_path());
        std::error_code failed;
        fs::copy_file(installed, copy, failed);
        if (failed) {
            why_ = "could not copy " + installed + ": " + failed.message();
            return;
        }
        const fs::path named = fs::path(runtime_) / "xwayland";
        // KWin starts the command once Xwayland is up, with its DISPLAY (one command line, split by KWin).
        const std::string tell = "sh -c 'printf \"%s\\n%s\\n\" \"$DISPLAY\" \"$XAUTHORITY\" > " + named.string() +
                                 ".part && mv " + named.string() + ".part " + named.string() + "'";
        pid_ = testx::spawn({copy.string(), "--x11-display", outer_, "--xwayland", "--socket", socket_, "--width",
                             "1200", "--height", "860", "--no-lockscreen", tell},
                            {"XDG_RUNTIME_DIR=" + runtime_, "DISPLAY=" + outer_, "KWIN_COMPOSE=Q", startBus()},
                            logFile().string());
        awaitDisplay([&] {
            std::ifstream in(named);
            std::string display, authority;
            std::getline(in, display);
            std::getline(in, authority);
            xauthority_ = authority;
            return display;
        });
    }
    void startMutter() {
        if (onPath("mutter").empty()) {
            why_ = "mutter is not installed (tests/wayland-desktops.sh installs it)";
            return;
        }
        pid_ = testx::spawn({"mutter", "--wayland", "--nested", "--wayland-display", socket_},
                            {"XDG_RUNTIME_DIR=" + runtime_, "DISPLAY=" + outer_, startBus()}, logFile().string());
        awaitDisplay(fromLog("Using public X11 display (:[0-9]+)"));
        // Its Xwayland asks for the cookie mutter wrote into the runtime directory.
        for (const auto& entry : fs::directory_iterator(runtime_))
            if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
                xauthority_ = entry.path().string();
    }

    Desktop desktop_;
    std::string outer_, runtime_, socket_, xwayland_, xauthority_, why_;
    std::map<std::string, std::string> saved_;
    pid_t pid_ = -1, bus_ = -1;
    bool ready_ = false;
};

std::string outerDisplay;                // the private Xvfb every compositor here runs in, one at a time
std::unique_ptr<Compositor> compositor;  // the one running now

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
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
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
    static void SetUpTestSuite() { compositor = std::make_unique<Compositor>(Desktop::weston, outerDisplay); }
    static void TearDownTestSuite() { compositor.reset(); }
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
    // weston shows it with its next frame, which a busy machine can hold up for seconds.
    ASSERT_TRUE(eventually(
        [&] {
            is = seat.shoot().mean(px, py, pw, ph);
            return std::abs(is[0] - was[0]) + std::abs(is[1] - was[1]) + std::abs(is[2] - was[2]) > 30;
        },
        10))
        << "the console's area, mean colour before " << was[0] << ", " << was[1] << ", " << was[2] << " and now "
        << is[0] << ", " << is[1] << ", " << is[2];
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

// The real zembrin and the stand-in phone in the Wayland sessions of KDE Plasma and GNOME. KWin once
// took the end of a key grab on the phone's window for the phone losing the focus: the first key
// worked, then the phone was no longer active and no key reached Xwayland.
class OnADesktop : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        compositor = std::make_unique<Compositor>(GetParam(), outerDisplay);
        if (!compositor->ok()) GTEST_SKIP() << compositor->why();
        seat = std::make_unique<Seat>(compositor->outer());
        input = std::make_unique<e2e::Input>();
    }
    void TearDown() override {
        if (zembrin && zembrin->pid() > 0) {
            EXPECT_EQ(zembrin->stop(SIGTERM), 0);
        }
        if (HasFailure() && zembrin) std::fprintf(stderr, "zembrin said:\n%s\n", zembrin->output().c_str());
        if (HasFailure() && phone) std::fprintf(stderr, "the phone said:\n%s\n", phone->output().c_str());
        if (HasFailure()) std::fprintf(stderr, "%s said:\n%s\n", nameOf(GetParam()).c_str(), compositor->log().c_str());
        zembrin.reset();
        phone.reset();
        input.reset();
        seat.reset();
        compositor.reset();
    }

    std::unique_ptr<Seat> seat;
    std::unique_ptr<e2e::Input> input;  // on Xwayland
    std::unique_ptr<e2e::Phone> phone;
    std::unique_ptr<e2e::Zembrin> zembrin;
};

TEST_P(OnADesktop, TheSeatsKeysTurnTwoPagesPauseAndClearTheScreenWithThePhoneInFrontThroughout) {
    phone = std::make_unique<e2e::Phone>();
    ASSERT_TRUE(phone->waitLines(1, 15)) << phone->output();
    const XID window = phone->window(*input, 15);
    ASSERT_NE(window, 0u) << phone->output();
    ASSERT_TRUE(input->activate(window));
    // The seat's pointer into the compositor's output, off the phone: the outer server sends keys there.
    const auto [width, height] = compositor->output();
    seat->moveTo(10, height - 10);
    zembrin = std::make_unique<e2e::Zembrin>(std::vector<std::string>{"--mirror", "zembrin-phone"});
    ASSERT_TRUE(zembrin->waitReady(*input)) << zembrin->output();
    ASSERT_TRUE(zembrin->waitClaiming(*input, true)) << zembrin->output();

    struct Step {
        const char* key;
        std::function<bool(const e2e::PhoneState&)> done;
        const char* what;
    };
    const Step steps[] = {
        {"Down", [](const e2e::PhoneState& s) { return s.episode == 2; }, "the first ↓ turned no page"},
        {"Down", [](const e2e::PhoneState& s) { return s.episode == 3; }, "the second ↓ turned no page"},
        {"space", [](const e2e::PhoneState& s) { return !s.playing; }, "space did not pause"},
        {"f", [](const e2e::PhoneState& s) { return s.clear; }, "F did not clear the screen"},
    };
    for (const Step& step : steps) {
        seat->tap(step.key);
        EXPECT_TRUE(eventually([&] {
            const auto states = phone->states();
            return !states.empty() && step.done(states.back());
        })) << step.what;
        // Still in front and still claimed, well after the key's grab came and went.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ASSERT_EQ(input->activeWindow(), window) << "the phone lost the front after " << step.key;
        ASSERT_TRUE(zembrin->waitClaiming(*input, true, 1)) << "the keys were let go after " << step.key;
    }
    EXPECT_EQ(phone->states().back().episode, 3);
    // The console beside the phone, still shown.
    const auto popups = e2e::popupsOf(zembrin->pid());
    EXPECT_TRUE(std::any_of(popups.begin(), popups.end(), [](const e2e::Popup& p) { return p.width == 260; }))
        << "no console";
    EXPECT_THAT(compositor->log(), ::testing::Not(::testing::HasSubstr("Invalid WM_TRANSIENT_FOR")));
}

INSTANTIATE_TEST_SUITE_P(Wayland, OnADesktop, ::testing::Values(Desktop::kwin, Desktop::mutter),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return nameOf(info.param); });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    testx::XServer outer;
    if (!outer.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    outerDisplay = outer.display();
    return RUN_ALL_TESTS();
}
