// The touch points shown over the real mirroring window, with a profile file of
// the test's own: the marks never take the focus, a click on one goes through
// to the window, each sits on its profile point (read from the screen), and a
// profile edited on disk moves the marks and the next gesture.
#include <gtest/gtest.h>

#include <array>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "Harness.h"

namespace {

using e2e::Received;

// The ring of a click or press mark is drawn in this colour (ui/TouchOverlay.cpp), the swipes' landing dots in green.
constexpr unsigned long markYellow = 0xFFD60A;

// The play point falls between whole points at 2× (54.65, 91.66 of 180 × 360 points): its
// mark must sit on the pixel the touch lands on, not on the nearest whole point.
constexpr double playX = 0.3036, playY = 0.2546;
const char* const profileText =
    "name = 测试 App\n"
    "playPoint = 0.3036 0.2546\n"
    "cleanPoint = 0.8 0.9\n"
    "holdPoint = 0.7 0.55\n";

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

class TouchPoints : public ::testing::Test {
protected:
    /// The desktop's scale: the marks are drawn in points and still sit on the touches' pixels.
    virtual double scale() const { return 1; }

    void SetUp() override {
        e2e::setDesktopScale(scale());
        display = XOpenDisplay(nullptr);
        ASSERT_TRUE(display);
        target = std::make_unique<e2e::Target>("zembrin-target", 400, 40, 360, 720);
        // A dark picture, as a phone's would be.
        XSetWindowBackground(display, target->window(), 0x141414);
        XClearWindow(display, target->window());
        XSync(display, False);
        ASSERT_TRUE(input.activate(target->window()));
        zembrin = std::make_unique<e2e::Zembrin>(
            std::vector<std::string>{"--profile", "mine", "--show-points"}, std::vector<std::string>{},
            std::vector<std::pair<std::string, std::string>>{{"zembrin/profiles/mine.conf", profileText}});
        ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
        ASSERT_TRUE(zembrin->waitClaiming(input, true)) << zembrin->output();
        target->geometry(frame.x, frame.y, frame.width, frame.height);
    }
    void TearDown() override {
        if (zembrin && zembrin->pid() > 0) {
            EXPECT_EQ(zembrin->stop(SIGTERM), 0);
        }
        if (HasFailure() && zembrin) std::fprintf(stderr, "zembrin said:\n%s\n", zembrin->output().c_str());
        target.reset();
        if (display) XCloseDisplay(display);
    }

    /// The overlay: a viewable override-redirect top-level of zembrin's lying over the window's content.
    std::optional<Window> overlay(double seconds = 5) {
        const double end = e2e::now() + seconds;
        while (e2e::now() < end) {
            Window root = DefaultRootWindow(display), parent, *children = nullptr;
            unsigned count = 0;
            std::optional<Window> found;
            if (XQueryTree(display, root, &root, &parent, &children, &count)) {
                for (unsigned i = 0; i < count && !found; ++i) {
                    XWindowAttributes a;
                    if (!XGetWindowAttributes(display, children[i], &a)) continue;
                    // Whole points around the picture: at 2× up to a pixel beyond the window's edges.
                    if (a.override_redirect && a.map_state == IsViewable && std::abs(a.x - frame.x) <= 2 &&
                        std::abs(a.y - frame.y) <= 2 && std::abs(a.width - frame.width) <= 3 &&
                        std::abs(a.height - frame.height) <= 3)
                        found = children[i];
                }
                if (children) XFree(children);
            }
            if (found) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    Window active() { return e2e::activeWindow(display); }

    Window focus() { return e2e::inputFocus(display); }

    /// Where the ring of this colour around the expected pixel is centred, from the screen's pixels.
    std::optional<std::pair<double, double>> ringCentre(int x, int y, unsigned long colour) {
        const int r = static_cast<int>(std::lround(16 * scale()));  // the ring's radius is 10 points
        XImage* image =
            XGetImage(display, DefaultRootWindow(display), x - r, y - r, 2 * r + 1, 2 * r + 1, AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        double sx = 0, sy = 0;
        int n = 0;
        for (int j = 0; j <= 2 * r; ++j)
            for (int i = 0; i <= 2 * r; ++i)
                if ((XGetPixel(image, i, j) & 0xFFFFFF) == colour) sx += x - r + i, sy += y - r + j, ++n;
        XDestroyImage(image);
        if (n < 12) return std::nullopt;
        return std::pair{sx / n, sy / n};
    }

    /// The pixel a profile fraction of the window's content lands on.
    std::pair<int, int> pixel(double fx, double fy) const {
        return {frame.x + static_cast<int>(std::lround(fx * frame.width)),
                frame.y + static_cast<int>(std::lround(fy * frame.height))};
    }

    /// Waits until a mark of this colour is centred on the pixel; the centre last seen.
    std::optional<std::pair<double, double>> waitMark(std::pair<int, int> at, double seconds = 4) {
        const double end = e2e::now() + seconds;
        std::optional<std::pair<double, double>> seen;
        while (e2e::now() < end) {
            seen = ringCentre(at.first, at.second, markYellow);
            if (seen && std::fabs(seen->first - at.first) <= 1 && std::fabs(seen->second - at.second) <= 1) return seen;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return seen;
    }

    Display* display = nullptr;
    e2e::Input input;
    std::unique_ptr<e2e::Target> target;
    std::unique_ptr<e2e::Zembrin> zembrin;
    Box frame;
};

class TouchPointsAt : public TouchPoints, public ::testing::WithParamInterface<double> {
protected:
    double scale() const override { return GetParam(); }
};

TEST_P(TouchPointsAt, MarksSitOnTheProfilesPointsWithinAPixel) {
    ASSERT_TRUE(overlay()) << "no overlay over the window";
    const struct {
        const char* name;
        double fx, fy;
    } points[] = {{"play", playX, playY}, {"clear screen", 0.8, 0.9}, {"hold", 0.7, 0.55}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.name);
        const auto at = pixel(p.fx, p.fy);
        const auto centre = waitMark(at);
        ASSERT_TRUE(centre) << "no mark near " << at.first << "," << at.second;
        EXPECT_LE(std::fabs(centre->first - at.first), 1.0) << centre->first << " against " << at.first;
        EXPECT_LE(std::fabs(centre->second - at.second), 1.0) << centre->second << " against " << at.second;
    }
    // Between the marks the window's own picture shows: the overlay is shaped to its marks.
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), frame.x + 20, frame.y + 20, 1, 1, AllPlanes, ZPixmap);
    ASSERT_TRUE(image);
    EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, 0x141414u);
    XDestroyImage(image);

    // The window moves and shrinks (at its own proportions): the marks follow onto the new picture.
    target->moveResize(300, 60, 300, 600);
    target->geometry(frame.x, frame.y, frame.width, frame.height);
    ASSERT_EQ(frame.width, 300);
    EXPECT_TRUE(overlay(2)) << "the overlay did not follow the window";
    const auto play = pixel(playX, playY);
    const auto moved = waitMark(play);
    ASSERT_TRUE(moved);
    EXPECT_LE(std::fabs(moved->first - play.first), 1.0);
    EXPECT_LE(std::fabs(moved->second - play.second), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Scale, TouchPointsAt, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1 ? "1x" : "2x"; });

TEST_F(TouchPoints, NeverTakesTheFocusAndAClickOnAMarkReachesTheWindow) {
    const auto window = overlay();
    ASSERT_TRUE(window);
    const Window focusBefore = focus();
    // No part of the overlay takes pointer input.
    int count = -1, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, *window, ShapeInput, &count, &ordering);
    if (rects) XFree(rects);
    EXPECT_EQ(count, 0) << "the overlay's input shape is not empty";

    const auto play = pixel(playX, playY);
    ASSERT_TRUE(waitMark(play));
    input.moveTo(play.first, play.second);
    target->clear();
    input.button(1, true);
    input.button(1, false);
    ASSERT_TRUE(target->waitFor([](const std::vector<Received>& all) {
        for (const auto& r : all)
            if (r.type == ButtonRelease && r.detail == 1) return true;
        return false;
    })) << "the click stayed on the overlay";
    for (const auto& r : target->received())
        if (r.type == ButtonPress) {
            EXPECT_EQ(r.x, play.first - frame.x);
            EXPECT_EQ(r.y, play.second - frame.y);
        }
    EXPECT_EQ(focus(), focusBefore) << "the overlay took the keyboard focus";
    EXPECT_TRUE(waitMark(play, 2)) << "the window clicked came over the marks";
    EXPECT_EQ(active(), target->window()) << "the window is no longer the active one";

    // Hidden with the window when another is in front; back with it.
    e2e::Target other("other-app", 900, 100, 200, 200);
    ASSERT_TRUE(input.activate(other.window()));
    const double end = e2e::now() + 2;  // a few follow ticks
    while (e2e::now() < end && overlay(0)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(overlay(0)) << "the marks stayed while another window is in front";
    ASSERT_TRUE(input.activate(target->window()));
    EXPECT_TRUE(overlay(2)) << "the marks did not come back with the window";
}

TEST(ProfileCommandLine, DumpPrintsTheProfileInUseAndAMissingProfileIsRefused) {
    char pattern[] = "/tmp/zembrin-profiles-XXXXXX";
    const std::string config = mkdtemp(pattern);
    std::filesystem::create_directories(config + "/zembrin/profiles");
    std::ofstream(config + "/zembrin/profiles/mine.conf") << "barY = 0.9\nswipeStyle = drag\n";
    const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + config};
    std::string out;

    EXPECT_EQ(
        e2e::runToEnd({ZEMBRIN_BINARY, "--profile", "mine", "--swipe", "scroll", "--dump-profile"}, environment, out),
        0);
    EXPECT_NE(out.find("\nbarY = 0.9\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nswipeStyle = scroll\n"), std::string::npos) << "the command line lies over the file";
    EXPECT_NE(out.find("\nplayPoint = 0.5 0.45\n"), std::string::npos) << "the rest is the built-in profile";

    EXPECT_EQ(e2e::runToEnd({ZEMBRIN_BINARY, "--profile", "gone"}, environment, out), 2);
    EXPECT_NE(out.find("no profile gone"), std::string::npos) << out;
    EXPECT_NE(out.find("Profiles: mine"), std::string::npos) << "the profiles there are are named";
    std::filesystem::remove_all(config);
}

// The mirroring window appears after Zembrin: the overlay is then made by the logic on the input
// thread's watch, yet its widget must live on the GUI thread (this build fails loudly otherwise), and
// it follows the window's moves from there.
class TouchPointsLater : public TouchPoints {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_TRUE(display);
        zembrin = std::make_unique<e2e::Zembrin>(
            std::vector<std::string>{"--profile", "mine", "--show-points"}, std::vector<std::string>{},
            std::vector<std::pair<std::string, std::string>>{{"zembrin/profiles/mine.conf", profileText}});
        ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // running, with no mirroring window yet
        target = std::make_unique<e2e::Target>("zembrin-target", 400, 40, 360, 720);
        ASSERT_TRUE(input.activate(target->window()));
        ASSERT_TRUE(zembrin->waitClaiming(input, true)) << zembrin->output();
        target->geometry(frame.x, frame.y, frame.width, frame.height);
    }
};

TEST_F(TouchPointsLater, AMirrorOpenedAfterZembrinGetsItsMarksFromTheGuiThread) {
    ASSERT_TRUE(overlay()) << "no overlay over the window";
    for (const auto& [x, y, width, height] : {std::array{300, 60, 300, 600}, std::array{500, 30, 330, 660}}) {
        target->moveResize(x, y, width, height);
        target->geometry(frame.x, frame.y, frame.width, frame.height);
        EXPECT_TRUE(overlay(2)) << "the overlay did not follow the window to " << x << "," << y;
    }
    EXPECT_FALSE(zembrin->waitExit(0.3)) << zembrin->output();
}

TEST_F(TouchPoints, AProfileEditedOnDiskMovesTheMarksAndTheNextGesture) {
    ASSERT_TRUE(overlay());
    const auto before = pixel(playX, playY);
    ASSERT_TRUE(waitMark(before));
    // Space clicks the play point: where the click's press landed in the window.
    auto clickAt = [this] {
        target->clear();
        input.tap("space");
        target->waitFor([](const std::vector<Received>& all) {
            for (const auto& r : all)
                if (r.type == ButtonRelease && r.detail == 1) return true;
            return false;
        });
        for (const auto& r : target->received())
            if (r.type == ButtonPress && r.detail == 1) return std::pair{r.x, r.y};
        return std::pair{-1, -1};
    };
    EXPECT_EQ(clickAt(), (std::pair{before.first - frame.x, before.second - frame.y}));

    {
        std::ofstream file(zembrin->configDirectory() + "/zembrin/profiles/mine.conf");
        file << "name = 测试 App\nplayPoint = 0.6 0.4\n";
    }
    const auto after = pixel(0.6, 0.4);
    EXPECT_TRUE(waitMark(after, 4)) << "the marks did not move";
    EXPECT_EQ(clickAt(), (std::pair{after.first - frame.x, after.second - frame.y}));
}

}  // namespace
