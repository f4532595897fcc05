// Calibrating on the real stand-in phone: the play handle dragged with the
// mouse to another spot and saved makes space tap there (read from the phone's
// pointer trace) and pause the video, also in a later run; a handle dragged
// off the picture stays on it; the rest of the picture still takes a click.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Harness.h"
#include "XServer.h"

namespace {

using e2e::PhoneState;

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

/// A window's content in root coordinates.
Box contentOf(Display* display, XID window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    Window child = 0;
    Box box{0, 0, attributes.width, attributes.height};
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &box.x, &box.y, &child);
    return box;
}

/// The phone's "press X,Y" trace lines, in its window's coordinates.
std::vector<std::pair<double, double>> presses(const std::string& trace) {
    std::vector<std::pair<double, double>> found;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        double t = 0, x = 0, y = 0;
        if (std::sscanf(line.c_str(), "%lf press %lf,%lf", &t, &x, &y) == 3) found.emplace_back(x, y);
    }
    return found;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Calibration : public ::testing::Test {
protected:
    void SetUp() override {
        phone = std::make_unique<e2e::Phone>(std::vector<std::string>{"--trace"});
        ASSERT_TRUE(phone->waitLines(1, 15)) << phone->output();
        window = phone->window(input, 15);
        ASSERT_NE(window, 0u) << phone->output();
        ASSERT_TRUE(input.activate(window));
        picture = contentOf(input.display(), window);
        input.moveTo(5, 5);
    }
    void TearDown() override {
        for (auto* z : {zembrin.get(), later.get()}) {
            if (z && z->pid() > 0) {
                EXPECT_EQ(z->stop(SIGTERM), 0);
            }
        }
        if (HasFailure()) {
            if (zembrin) std::fprintf(stderr, "zembrin said:\n%s\n", zembrin->output().c_str());
            if (later) std::fprintf(stderr, "the later run said:\n%s\n", later->output().c_str());
            if (phone) std::fprintf(stderr, "the phone said:\n%s\n", phone->output().c_str());
        }
    }

    /// A point of the picture in root coordinates.
    std::pair<int, int> at(double fx, double fy) const {
        return {picture.x + static_cast<int>(std::lround(fx * picture.width)),
                picture.y + static_cast<int>(std::lround(fy * picture.height))};
    }
    /// The overlay: zembrin's override-redirect window lying exactly over the picture.
    bool overlayShown(bool shown, double seconds = 5) {
        const double end = e2e::now() + seconds;
        while (e2e::now() < end) {
            bool found = false;
            for (const auto& p : e2e::popupsOf(zembrin->pid()))
                found |= p.x == picture.x && p.y == picture.y && p.width == picture.width && p.height == picture.height;
            if (found == shown) return true;
            sleepFor(0.05);
        }
        return false;
    }
    /// Drags a handle with the left button from one root point to another, as a hand does: taken a little
    /// off its centre, which is the phone's.
    void drag(std::pair<int, int> from, std::pair<int, int> to) {
        from.first += 5, from.second += 4, to.first += 5, to.second += 4;
        input.moveTo(from.first, from.second);
        sleepFor(0.1);
        input.button(1, true);
        for (int i = 1; i <= 10; ++i) {
            input.moveTo(from.first + (to.first - from.first) * i / 10,
                         from.second + (to.second - from.second) * i / 10);
            sleepFor(0.03);
        }
        input.button(1, false);
        sleepFor(0.3);
    }
    /// Waits for a state line after `before` lines, and returns the last one.
    PhoneState next(size_t before) {
        EXPECT_TRUE(phone->waitLines(before + 1, 4));
        return phone->states().back();
    }

    e2e::Input input;
    std::unique_ptr<e2e::Phone> phone;
    XID window = 0;
    Box picture;
    std::unique_ptr<e2e::Zembrin> zembrin, later;
};

TEST_F(Calibration, ThePlayHandleDraggedAndSavedIsWhereSpaceTapsAndTheRestOfThePictureStillTakesAClick) {
    zembrin = std::make_unique<e2e::Zembrin>(std::vector<std::string>{"--mirror", "zembrin-phone", "--calibrate"});
    ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
    ASSERT_TRUE(overlayShown(true)) << "calibrating shows the handles";
    ASSERT_TRUE(zembrin->waitClaiming(input, true)) << "the pad keys try the gestures";
    ASSERT_TRUE(phone->states().back().playing);

    // A click on the picture away from every handle and the bar is the phone's: it pauses, then plays.
    size_t lines = phone->states().size();
    auto [vx, vy] = at(0.3, 0.65);
    input.moveTo(vx, vy);
    input.button(1, true);
    input.button(1, false);
    EXPECT_FALSE(next(lines).playing);
    sleepFor(0.6);  // not a double click
    lines = phone->states().size();
    input.button(1, true);
    input.button(1, false);
    EXPECT_TRUE(next(lines).playing);

    drag(at(0.5, 0.45), at(0.25, 0.3));  // the play handle, from the built-in point
    drag(at(0.85, 0.5), {picture.x + picture.width + 150, picture.y + picture.height / 2});  // hold, off the picture

    // Space tries the new play point at once.
    const size_t pressed = presses(phone->output()).size();
    lines = phone->states().size();
    input.tap("space");
    EXPECT_FALSE(next(lines).playing);
    sleepFor(0.3);
    auto all = presses(phone->output());
    ASSERT_EQ(all.size(), pressed + 1);
    EXPECT_NEAR(all.back().first, 0.25 * picture.width, 2);
    EXPECT_NEAR(all.back().second, 0.3 * picture.height, 2);

    // Enter asks for the name, offering "我的手机"; Enter in the question saves it.
    input.tap("Return");
    const std::string file = zembrin->configDirectory() + "/zembrin/profiles/我的手机.conf";
    std::string text;
    for (double end = e2e::now() + 5; e2e::now() < end && text.empty(); sleepFor(0.1)) {
        if (e2e::inputFocus(input.display()) != window) input.tap("Return");
        text = readFile(file);
    }
    ASSERT_FALSE(text.empty()) << "nothing saved at " << file;
    EXPECT_EQ(text.rfind("# Calibrated on the phone", 0), 0u) << text;
    double playX = 0, playY = 0, holdX = 0, holdY = 0;
    const auto play = text.find("\nplayPoint = "), hold = text.find("\nholdPoint = ");
    ASSERT_NE(play, std::string::npos) << text;
    ASSERT_NE(hold, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + play, "\nplayPoint = %lf %lf", &playX, &playY), 2);
    ASSERT_EQ(std::sscanf(text.c_str() + hold, "\nholdPoint = %lf %lf", &holdX, &holdY), 2);
    // Where the mouse let go, within a pixel or so.
    EXPECT_NEAR(playX, 0.25, 2.0 / picture.width);
    EXPECT_NEAR(playY, 0.3, 2.0 / picture.height);
    EXPECT_EQ(holdX, 1) << "the hold handle stayed on the picture";
    EXPECT_NEAR(holdY, 0.5, 2.0 / picture.height);
    EXPECT_EQ(text.find("swipe"), std::string::npos) << "only the moved fields\n" << text;
    ASSERT_TRUE(overlayShown(false)) << "saving ends the calibration";

    // The saved profile is the one in use: space taps at the new point.
    ASSERT_TRUE(input.activate(window));
    ASSERT_TRUE(zembrin->waitClaiming(input, true));
    lines = phone->states().size();
    input.tap("space");
    EXPECT_TRUE(next(lines).playing);
    sleepFor(0.3);
    all = presses(phone->output());
    EXPECT_NEAR(all.back().first, 0.25 * picture.width, 2);
    EXPECT_NEAR(all.back().second, 0.3 * picture.height, 2);
    EXPECT_EQ(zembrin->stop(SIGTERM), 0);
    zembrin.reset();

    // A later run with that file taps there too.
    later = std::make_unique<e2e::Zembrin>(
        std::vector<std::string>{"--mirror", "zembrin-phone", "--profile", "我的手机"}, std::vector<std::string>{},
        std::vector<std::pair<std::string, std::string>>{{"zembrin/profiles/我的手机.conf", text}});
    ASSERT_TRUE(later->waitReady(input)) << later->output();
    ASSERT_TRUE(later->waitClaiming(input, true));
    lines = phone->states().size();
    input.tap("space");
    EXPECT_FALSE(next(lines).playing);
    sleepFor(0.3);
    all = presses(phone->output());
    EXPECT_NEAR(all.back().first, 0.25 * picture.width, 2);
    EXPECT_NEAR(all.back().second, 0.3 * picture.height, 2);
}

TEST_F(Calibration, EscapeWritesNothingAndGivesTheKeysBack) {
    zembrin = std::make_unique<e2e::Zembrin>(std::vector<std::string>{"--mirror", "zembrin-phone", "--calibrate"});
    ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
    ASSERT_TRUE(overlayShown(true));
    ASSERT_TRUE(input.keyGrabbedByOthers("Escape", 0, window)) << "Escape is claimed while calibrating";
    drag(at(0.5, 0.45), at(0.25, 0.3));
    input.tap("Escape");
    ASSERT_TRUE(overlayShown(false));
    for (double end = e2e::now() + 3; e2e::now() < end && input.keyGrabbedByOthers("Escape", 0, window);)
        sleepFor(0.05);
    EXPECT_FALSE(input.keyGrabbedByOthers("Escape", 0, window));
    const size_t pressed = presses(phone->output()).size();
    const size_t lines = phone->states().size();
    input.tap("space");
    EXPECT_FALSE(next(lines).playing);
    sleepFor(0.3);
    auto all = presses(phone->output());
    ASSERT_EQ(all.size(), pressed + 1);
    EXPECT_NEAR(all.back().first, 0.5 * picture.width, 2) << "the built-in play point again";
    EXPECT_NEAR(all.back().second, 0.45 * picture.height, 2);
    EXPECT_TRUE(readFile(zembrin->configDirectory() + "/zembrin/profiles/我的手机.conf").empty());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testx::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
