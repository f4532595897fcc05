// The real zembrin between injected input and a target window of the test's
// own, under Xvfb with openbox. Positions are checked against the built-in
// profile's fractions of the window's content area.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "Harness.h"
#include "XServer.h"

namespace {

using e2e::Received;

constexpr int keyPress = KeyPress, keyRelease = KeyRelease, buttonPress = ButtonPress, buttonRelease = ButtonRelease;

std::vector<Received> only(const std::vector<Received>& all, int type, unsigned detail) {
    std::vector<Received> picked;
    for (const auto& r : all) {
        if (r.type == type && r.detail == detail) picked.push_back(r);
    }
    return picked;
}

std::function<bool(const std::vector<Received>&)> atLeast(size_t count, int type, unsigned detail) {
    return [=](const std::vector<Received>& all) { return only(all, type, detail).size() >= count; };
}

/// One left-button drag as the window saw it: the press, the moves while down, the release.
struct Drag {
    Received down, up;
    std::vector<Received> moves;
    /// Speed at the release over about the last 100 ms of moves, in px/s (1 px ≈ 1 dp at this size).
    double releaseSpeed() const {
        const Received* from = &down;
        for (const auto& m : moves)
            if (up.time - m.time >= 0.1) from = &m;
        return std::fabs(up.y - from->y) / (up.time - from->time);
    }
};

std::vector<Drag> drags(const std::vector<Received>& all) {
    std::vector<Drag> found;
    std::optional<Drag> open;
    for (const auto& r : all) {
        if (r.type == ButtonPress && r.detail == 1) {
            open = Drag{r, {}, {}};
        } else if (open && r.type == MotionNotify) {
            open->moves.push_back(r);
        } else if (open && r.type == ButtonRelease && r.detail == 1) {
            open->up = r;
            found.push_back(*open);
            open.reset();
        }
    }
    return found;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class EndToEnd : public ::testing::Test {
protected:
    /// The desktop's scale: the views follow it, the gestures still land on the window's own pixels.
    virtual double scale() const { return 1; }

    void SetUp() override {
        e2e::setDesktopScale(scale());
        target = std::make_unique<e2e::Target>("zembrin-target", 400, 40, 360, 720);
        ASSERT_TRUE(input.activate(target->window()));
        zembrin = std::make_unique<e2e::Zembrin>();
        ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
        readyAt = e2e::now();
        ASSERT_TRUE(zembrin->waitClaiming(input, true)) << zembrin->output();
        target->geometry(frameX, frameY, width, height);
        target->clear();
    }
    void TearDown() override {
        if (zembrin && zembrin->pid() > 0) {
            EXPECT_EQ(zembrin->stop(SIGTERM), 0);
        }
        if (HasFailure() && zembrin) std::fprintf(stderr, "zembrin said:\n%s\n", zembrin->output().c_str());
        e2e::setDesktopScale(1);
    }

    /// The window point of a profile fraction.
    double px(double fx) const { return fx * width; }
    double py(double fy) const { return fy * height; }
    void cursorAt(int x, int y) {
        input.moveTo(x, y);
        target->clear();
    }
    void expectCursorBack(int x, int y, double within = 1.0) {
        const double end = e2e::now() + within;
        int cx = -1, cy = -1;
        while (e2e::now() < end) {
            input.cursor(cx, cy);
            if (cx == x && cy == y) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "cursor at " << cx << "," << cy << " instead of " << x << "," << y;
    }
    unsigned code(const char* name) { return input.keycode(name); }
    /// Starts zembrin again with these options.
    void restartWith(const std::vector<std::string>& arguments) {
        ASSERT_EQ(zembrin->stop(SIGTERM), 0);
        zembrin = std::make_unique<e2e::Zembrin>(arguments);
        ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
        ASSERT_TRUE(zembrin->waitClaiming(input, true)) << zembrin->output();
        target->clear();
    }
    /// Waits for one whole left drag and a little beyond; the drags seen.
    std::vector<Drag> oneDrag() {
        EXPECT_TRUE(target->waitFor(atLeast(1, buttonRelease, 1)));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // room for anything stray
        return drags(target->received());
    }

    e2e::Input input;
    std::unique_ptr<e2e::Target> target;
    std::unique_ptr<e2e::Zembrin> zembrin;
    int frameX = 0, frameY = 0, width = 0, height = 0;
    double readyAt = 0;  // when the hotkey was seen grabbed: start-up's end, when the watchdog starts
};

void sleepUntil(double time) {
    const double left = time - e2e::now();
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

class EndToEndAt : public EndToEnd, public ::testing::WithParamInterface<double> {
protected:
    double scale() const override { return GetParam(); }
};

TEST_P(EndToEndAt, WithSwipeScrollDownAndUpArriveAsWheelBurstsWithTheirSpacingAndNeverAsKeys) {
    restartWith({"--swipe", "scroll"});
    struct Case {
        const char* key;
        unsigned wheel;  // 5 scrolls down: the next episode
    };
    for (const Case c : {Case{"Down", 5}, Case{"Up", 4}}) {
        cursorAt(20, 20);  // outside: parked inside for the burst, then put back
        input.tap(c.key);
        ASSERT_TRUE(target->waitFor(atLeast(20, buttonPress, c.wheel))) << c.key;
        expectCursorBack(20, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // room for a stray 21st click
        const auto all = target->received();
        const auto clicks = only(all, buttonPress, c.wheel);
        EXPECT_EQ(clicks.size(), 20u) << c.key;
        std::vector<double> gaps;
        for (size_t i = 1; i < clicks.size(); ++i) gaps.push_back(clicks[i].time - clicks[i - 1].time);
        EXPECT_NEAR(median(gaps), 0.015, 0.003) << c.key;
        EXPECT_NEAR(clicks.back().time - clicks.front().time, 0.285, 0.03) << c.key;
        EXPECT_TRUE(only(all, keyPress, code(c.key)).empty()) << c.key;
        EXPECT_TRUE(only(all, buttonPress, c.wheel == 5 ? 4 : 5).empty()) << c.key;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past the cool-down
    }
}

TEST_P(EndToEndAt, SpaceAndFClickAtTheProfilePointsAndTheCursorComesBack) {
    struct Case {
        const char* key;
        double fx, fy;
    };
    for (const Case c : {Case{"space", 0.5, 0.45}, Case{"f", 0.862, 0.912}}) {
        cursorAt(30, 700);
        input.tap(c.key);
        ASSERT_TRUE(target->waitFor(atLeast(1, buttonRelease, 1))) << c.key;
        const auto all = target->received();
        const auto down = only(all, buttonPress, 1), up = only(all, buttonRelease, 1);
        ASSERT_EQ(down.size(), 1u) << c.key;
        EXPECT_NEAR(down[0].x, px(c.fx), 1) << c.key;
        EXPECT_NEAR(down[0].y, py(c.fy), 1) << c.key;
        EXPECT_NEAR(up[0].x, px(c.fx), 1) << c.key;
        EXPECT_NEAR(up[0].time - down[0].time, 0.05, 0.02) << c.key;
        EXPECT_TRUE(only(all, keyPress, code(c.key)).empty()) << c.key;
        expectCursorBack(30, 700);
    }
}

TEST_P(EndToEndAt, RightTappedDragsAlongTheBarAndRightHeldHoldsTheButtonUntilTheRelease) {
    const double dx = 0.88 * width * 5 / 38;
    cursorAt(30, 30);
    input.tap("Right");
    ASSERT_TRUE(target->waitFor(atLeast(1, buttonRelease, 1)));
    auto all = target->received();
    auto down = only(all, buttonPress, 1), up = only(all, buttonRelease, 1);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_NEAR(down[0].x, px(0.5), 1);
    EXPECT_NEAR(down[0].y, py(0.876), 1);
    EXPECT_NEAR(up[0].x, px(0.5) + dx, 1);
    EXPECT_NEAR(up[0].y, py(0.876), 1);
    EXPECT_NEAR(up[0].time - down[0].time, 0.39, 0.04);
    expectCursorBack(30, 30);

    // Held for 1 s: the button goes down on the hold point at 0.3 s and stays down until the key is let go.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    target->clear();
    const double pressed = e2e::now();
    input.key("Right", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const double released = e2e::now();
    input.key("Right", false);
    ASSERT_TRUE(target->waitFor(atLeast(1, buttonRelease, 1)));
    all = target->received();
    down = only(all, buttonPress, 1);
    up = only(all, buttonRelease, 1);
    ASSERT_EQ(down.size(), 1u) << "a hold, not a seek";
    EXPECT_NEAR(down[0].x, px(0.85), 1);
    EXPECT_NEAR(down[0].y, py(0.5), 1);
    EXPECT_NEAR(down[0].time - pressed, 0.3, 0.05);
    EXPECT_NEAR(up[0].time - released, 0.05, 0.05);  // slid off the spot, then lifted after a 50 ms rest
    EXPECT_TRUE(only(all, keyPress, code("Right")).empty()) << "auto-repeats of the held key stayed with us";
    expectCursorBack(30, 30);
}

INSTANTIATE_TEST_SUITE_P(Scale, EndToEndAt, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1 ? "1x" : "2x"; });

TEST_F(EndToEnd, LeftHeldTwoSecondsSeeksBackThreeTimes) {
    cursorAt(30, 30);
    const double pressed = e2e::now();
    input.key("Left", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    input.key("Left", false);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const auto all = target->received();
    const auto down = only(all, buttonPress, 1), up = only(all, buttonRelease, 1);
    ASSERT_EQ(down.size(), 3u);
    ASSERT_EQ(up.size(), 3u);
    const double starts[] = {0.3, 0.9, 1.5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(down[i].time - pressed, starts[i], 0.06) << i;
        EXPECT_NEAR(up[i].x, px(0.5) - 0.88 * width * 5 / 38, 1) << i;  // backwards
    }
    expectCursorBack(30, 30);
}

TEST_F(EndToEnd, DownUpAndTheSideButtonsArriveAsOneTouchFlingThatMeetsAndroidsRules) {
    // Next episode (↓, button 8): the finger goes up the picture, 0.80 → 0.14 of its height;
    // previous (↑, button 9): down, 0.20 → 0.86. The target is 360 × 720, about 1 px per dp.
    struct Case {
        const char* key;
        unsigned button;  // 0: the key
        double fromY, toY;
        int heldMs = 0;  // how long the button stays down, as a person's click does
    };
    for (const Case c : {Case{"Down", 0, 0.80, 0.14}, Case{"Up", 0, 0.20, 0.86}, Case{"button 8", 8, 0.80, 0.14},
                         Case{"button 9", 9, 0.20, 0.86}, Case{"button 8 held", 8, 0.80, 0.14, 80},
                         Case{"button 9 held", 9, 0.20, 0.86, 80}}) {
        cursorAt(20, 20);
        if (c.button) {
            input.button(c.button, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(c.heldMs));
            input.button(c.button, false);
        } else {
            input.tap(c.key);
        }
        const auto found = oneDrag();
        ASSERT_EQ(found.size(), 1u) << c.key;
        const Drag& d = found[0];
        EXPECT_NEAR(d.down.x, px(0.5), 1) << c.key;
        EXPECT_NEAR(d.down.y, py(c.fromY), 1) << c.key;
        EXPECT_NEAR(d.up.x, px(0.5), 1) << c.key;
        EXPECT_NEAR(d.up.y, py(c.toY), 1) << c.key;
        ASSERT_GE(d.moves.size(), 20u) << c.key;
        // Out of the 8 dp touch slop with the first move, long before the 400 ms long press.
        EXPECT_GT(std::fabs(d.moves[0].y - d.down.y), 8) << c.key;
        EXPECT_LT(d.moves[0].time - d.down.time, 0.1) << c.key;
        for (const auto& m : d.moves) EXPECT_NEAR(m.x, px(0.5), 1) << c.key;  // straight along the vertical
        // A fling: ≥ 400 dp/s over the last 100 ms, ≥ 25 dp, lifted right after the last move.
        EXPECT_NEAR(d.up.time - d.down.time, 0.3, 0.05) << c.key;  // as received: the first event may wait
        EXPECT_GE(d.releaseSpeed(), 400) << c.key;
        EXPECT_LT(d.up.time - d.moves.back().time, 0.01) << c.key;
        const auto seen = target->received();
        EXPECT_TRUE(only(seen, buttonPress, 4).empty() && only(seen, buttonPress, 5).empty()) << c.key;
        EXPECT_TRUE(only(seen, buttonPress, 8).empty() && only(seen, buttonPress, 9).empty()) << c.key;
        if (!c.button) {
            EXPECT_TRUE(only(seen, keyPress, code(c.key)).empty()) << c.key;
        }
        // The mirroring program queues at most 60 control messages and drops the rest, the lift among them.
        EXPECT_EQ(d.moves.size(), 20u) << c.key << ": one motion per step, none doubled";
        std::printf("%s: %d px in %.1f ms, %zu moves, release speed %.0f px/s\n", c.key, d.up.y - d.down.y,
                    1000 * (d.up.time - d.down.time), d.moves.size(), d.releaseSpeed());
        expectCursorBack(20, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past the cool-down
    }
}

TEST_F(EndToEnd, KeysWithModifiersAndOtherKeysReachTheWindowAlsoWhileRightIsHeld) {
    input.key("Control_L", true);
    input.tap("Down");
    input.key("Control_L", false);
    input.tap("a");
    input.key("Right", true);  // held: typing goes on meanwhile
    // A person's next keystroke comes tens of milliseconds later. One typed within
    // the millisecond our grab takes to end still arrives, but may land after the next.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    input.tap("b");
    input.tap("c");
    input.key("Right", false);
    ASSERT_TRUE(target->waitFor(atLeast(1, keyPress, code("c"))));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto all = target->received();
    std::vector<unsigned> pressed;
    for (const auto& r : all)
        if (r.type == keyPress) pressed.push_back(r.detail);
    EXPECT_THAT(pressed, ::testing::ElementsAre(code("Control_L"), code("Down"), code("a"), code("b"), code("c")));
    EXPECT_TRUE(only(all, buttonPress, 5).empty()) << "control+↓ is not the next episode";
}

TEST_F(EndToEnd, NothingIsClaimedWhileAnotherWindowIsInFrontOrAfterTheHotkey) {
    e2e::Target other("other-app", 40, 40, 200, 200);
    ASSERT_TRUE(input.activate(other.window()));
    ASSERT_TRUE(zembrin->waitClaiming(input, false));
    input.tap("Down");
    ASSERT_TRUE(other.waitFor(atLeast(1, keyPress, code("Down"))));

    ASSERT_TRUE(input.activate(target->window()));
    ASSERT_TRUE(zembrin->waitClaiming(input, true));
    // Control+Alt+M: interception off, stored at once.
    input.key("Control_L", true);
    input.key("Alt_L", true);
    input.tap("m");
    input.key("Alt_L", false);
    input.key("Control_L", false);
    ASSERT_TRUE(zembrin->waitClaiming(input, false));
    input.tap("Down");
    ASSERT_TRUE(target->waitFor(atLeast(1, keyPress, code("Down"))));
    const auto all = target->received();
    EXPECT_TRUE(only(all, buttonPress, 5).empty());
    EXPECT_TRUE(only(all, keyPress, code("m")).empty()) << "the hotkey itself is ours";
    // The window saw control and alt go up: nothing is stuck there.
    EXPECT_FALSE(only(all, keyRelease, code("Control_L")).empty());
    EXPECT_FALSE(only(all, keyRelease, code("Alt_L")).empty());
    std::ifstream ini(zembrin->configDirectory() + "/zembrin/zembrin.ini");
    std::string text((std::istreambuf_iterator<char>(ini)), {});
    EXPECT_THAT(text, ::testing::HasSubstr("enabled=false"));
}

TEST_F(EndToEnd, AMovedAndResizedWindowGetsTheNextGestureAtItsNewFractions) {
    target->moveResize(700, 60, 300, 600);
    target->geometry(frameX, frameY, width, height);
    ASSERT_EQ(width, 300);
    cursorAt(20, 20);
    input.tap("space");
    ASSERT_TRUE(target->waitFor(atLeast(1, buttonPress, 1)));
    const auto down = only(target->received(), buttonPress, 1);
    EXPECT_NEAR(down[0].x, 0.5 * 300, 1);
    EXPECT_NEAR(down[0].y, 0.45 * 600, 1);
}

TEST_F(EndToEnd, AWindowWidenedAfterItOpenedGetsItsTouchesOnThePictureBetweenTheBars) {
    // Seen at 360 × 720 (the phone's 1 : 2), then widened: black bars of 100 on either side.
    target->moveResize(400, 40, 560, 720);
    target->geometry(frameX, frameY, width, height);
    ASSERT_EQ(width, 560);
    cursorAt(20, 20);
    struct Case {
        const char* key;
        double fx, fy;  // of the 360 × 720 picture
    };
    // The clear-screen control lies near the picture's right edge, far from the window's.
    for (const Case c : {Case{"space", 0.5, 0.45}, Case{"f", 0.862, 0.912}}) {
        target->clear();
        input.tap(c.key);
        ASSERT_TRUE(target->waitFor(atLeast(1, buttonRelease, 1))) << c.key;
        const auto down = only(target->received(), buttonPress, 1);
        ASSERT_EQ(down.size(), 1u) << c.key;
        EXPECT_NEAR(down[0].x, 100 + c.fx * 360, 1) << c.key;
        EXPECT_NEAR(down[0].y, c.fy * 720, 1) << c.key;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    target->clear();
    input.tap("Down");
    const auto found = oneDrag();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].down.x, 100 + 0.5 * 360, 1);
}

TEST_F(EndToEnd, AMirroringWindowClosedInFrontAndOpenedAgainIsDrivenAgain) {
    const XID old = target->window();
    target.reset();  // closed while in front; the next window usually gets its id
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a person takes longer to start it again
    target = std::make_unique<e2e::Target>("zembrin-target", 400, 40, 360, 720);
    ASSERT_TRUE(input.activate(target->window()));
    ASSERT_TRUE(zembrin->waitClaiming(input, true))
        << "new window " << (target->window() == old ? "with" : "without") << " the old id";
    cursorAt(20, 20);
    input.tap("Down");
    EXPECT_EQ(oneDrag().size(), 1u) << "the next episode";
    EXPECT_TRUE(only(target->received(), keyPress, code("Down")).empty());
}

TEST_F(EndToEnd, OfTwoMirroringWindowsTheOneInFrontGetsTheGestures) {
    // Two phones: two copies of the mirroring program, the second one in front.
    e2e::Target second("zembrin-target", 800, 40, 300, 600, getpid() + 1);
    ASSERT_TRUE(input.activate(second.window()));
    ASSERT_TRUE(zembrin->waitClaiming(input, true));
    cursorAt(20, 20);
    second.clear();
    input.tap("space");
    ASSERT_TRUE(second.waitFor(atLeast(1, buttonRelease, 1)));
    const auto down = only(second.received(), buttonPress, 1);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_NEAR(down[0].x, 0.5 * 300, 1);
    EXPECT_NEAR(down[0].y, 0.45 * 600, 1);
    EXPECT_TRUE(only(target->received(), buttonPress, 1).empty()) << "nothing in the window behind";
}

TEST_F(EndToEnd, SigtermDuringAHoldReleasesTheButtonPutsTheCursorBackAndExitsZero) {
    cursorAt(50, 600);
    input.key("Right", true);
    ASSERT_TRUE(target->waitFor(atLeast(1, buttonPress, 1)));
    EXPECT_EQ(zembrin->stop(SIGTERM), 0) << zembrin->output();
    input.key("Right", false);
    EXPECT_EQ(only(target->received(), buttonRelease, 1).size(), 1u);
    expectCursorBack(50, 600, 0.2);
}

TEST_F(EndToEnd, OnceEndingNothingIsGrabbedAgainEvenByAWatchdogTickDuringTheDrain) {
    // The watchdog ticks every 2 s from the end of start-up. A swipe started just before a tick
    // keeps the drain going past it.
    double tick = readyAt + 2;
    while (tick < e2e::now() + 0.3) tick += 2;
    sleepUntil(tick - 0.1);
    input.tap("Down");
    kill(zembrin->pid(), SIGTERM);
    ASSERT_TRUE(target->waitFor(atLeast(1, buttonPress, 1)));  // the swipe's touch is down
    sleepUntil(tick + 0.08);                                   // past the tick, the swipe still running
    input.tap("Down");
    EXPECT_TRUE(target->waitFor(atLeast(1, keyPress, code("Down")))) << "the key was grabbed again";
    EXPECT_EQ(zembrin->stop(SIGTERM), 0);
}

TEST_F(EndToEnd, AStoppedZembrinTakesNoKeyTypedElsewhereAndNothingComesLate) {
    e2e::Target other("other-app", 40, 40, 300, 300);
    ASSERT_TRUE(input.activate(other.window()));  // once the manager has it, it keeps the focus where asked
    ASSERT_TRUE(input.activate(target->window()));
    ASSERT_TRUE(zembrin->waitClaiming(input, true));
    target->clear();

    kill(zembrin->pid(), SIGSTOP);
    const double stopped = e2e::now();
    input.tap("Down");  // in the mirroring window: taken, never acted on
    ASSERT_TRUE(input.activate(other.window()));
    const char* typed[] = {"i", "f", "space", "f", "i", "s", "h", "space", "o", "k"};
    std::vector<unsigned> expected;
    for (const char* key : typed) {
        input.tap(key);
        expected.push_back(code(key));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sleepUntil(stopped + 0.8);
    kill(zembrin->pid(), SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));

    std::vector<unsigned> pressed;
    for (const auto& r : other.received())
        if (r.type == keyPress) pressed.push_back(r.detail);
    EXPECT_EQ(pressed, expected) << "every key, once, in order, and nothing replayed after";
    const auto mirror = target->received();
    EXPECT_TRUE(std::none_of(mirror.begin(), mirror.end(), [](const Received& r) { return r.type == buttonPress; }))
        << "no late gesture";
    EXPECT_TRUE(only(mirror, keyPress, code("Down")).empty());
}

TEST_F(EndToEnd, AStoppedZembrinNeverFreezesTheKeyboard) {
    kill(zembrin->pid(), SIGSTOP);
    input.tap("Down");  // our grab takes it, and the server ends that grab at the release
    input.tap("a");
    const bool arrived = target->waitFor(atLeast(1, keyPress, code("a")), 2);
    kill(zembrin->pid(), SIGCONT);
    EXPECT_TRUE(arrived);
}

/// The window manager's viewable client window with this title, or None.
Window windowTitled(Display* d, const std::string& title) {
    auto property = [d](Window w, const char* name, Atom type) {
        Atom actual;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &format, &n, &after,
                           &data);
        std::string bytes = data ? std::string(reinterpret_cast<char*>(data), format == 32 ? n * sizeof(long) : n) : "";
        if (data) XFree(data);
        return bytes;
    };
    const std::string list = property(DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW);
    const auto* clients = reinterpret_cast<const unsigned long*>(list.data());
    for (size_t i = 0; i < list.size() / sizeof(long); ++i) {
        XWindowAttributes attributes;
        if (property(clients[i], "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False)) == title &&
            XGetWindowAttributes(d, clients[i], &attributes) && attributes.map_state == IsViewable)
            return clients[i];
    }
    return None;
}

/// Whether the window manager has a shown window with this title.
bool showsWindowTitled(Display* d, const std::string& title) { return windowTitled(d, title) != None; }

TEST_F(EndToEnd, ASecondStartHasTheFirstCopyShowItsWindowAndEndsWhileOtherRequestsAreRefused) {
    Display* d = input.display();
    const std::string title = "欢迎使用Zembrin";
    const Atom running = XInternAtom(d, "_ZEMBRIN_RUNNING", False);
    ASSERT_NE(XGetSelectionOwner(d, running), None) << "the first copy holds the display";

    // Whoever else asks the running copy for anything but to show itself is refused.
    Window requestor = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    for (const char* target : {"TARGETS", "UTF8_STRING", "_ZEMBRIN_QUIT"}) {
        XConvertSelection(d, running, XInternAtom(d, target, False), XInternAtom(d, "_TEST_ANSWER", False), requestor,
                          CurrentTime);
        XSync(d, False);
        XEvent answer{};
        bool answered = false;
        for (int i = 0; i < 200 && !answered; ++i) {
            answered = XCheckTypedWindowEvent(d, requestor, SelectionNotify, &answer);
            if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(answered) << target;
        EXPECT_EQ(answer.xselection.property, None) << target;
    }
    XDestroyWindow(d, requestor);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(showsWindowTitled(d, title));

    std::string out;
    EXPECT_EQ(e2e::runToEnd({ZEMBRIN_BINARY, "--mirror", "zembrin-target"}, {}, out), 0);
    EXPECT_THAT(out, ::testing::StartsWith("Zembrin is already running on this display; it shows its window now.\n"));
    EXPECT_EQ(out.find("Zembrin"), out.rfind("Zembrin")) << "one line: " << out;
    // Shown and brought forward: only then is the mirroring window put in front
    // again, or the window's own activation could come after and take the keys.
    bool shown = false;
    for (int i = 0; i < 300 && !shown; ++i) {
        const Window window = windowTitled(d, title);
        shown = window != None && e2e::activeWindow(d) == window;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(shown) << "the first copy's window, in front";

    // Still one copy at work: the first drives the mirroring window as before.
    ASSERT_TRUE(input.activate(target->window()));
    ASSERT_TRUE(zembrin->waitClaiming(input, true));
    cursorAt(20, 20);
    input.tap("Down");
    EXPECT_EQ(oneDrag().size(), 1u) << "the next episode";
}

TEST(OneCopy, TwoCopiesStartedTogetherLeaveOne) {
    e2e::Input input;
    e2e::Zembrin first, second;
    std::optional<int> firstEnded, secondEnded;
    for (int i = 0; i < 1000 && !firstEnded && !secondEnded; ++i) {
        firstEnded = first.waitExit(0);
        secondEnded = second.waitExit(0);
        if (!firstEnded && !secondEnded) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(bool(firstEnded), bool(secondEnded)) << "exactly one ends";
    e2e::Zembrin& ended = firstEnded ? first : second;
    e2e::Zembrin& running = firstEnded ? second : first;
    EXPECT_EQ(firstEnded ? *firstEnded : *secondEnded, 0);
    EXPECT_THAT(ended.output(), ::testing::HasSubstr("Zembrin is already running on this display"));
    EXPECT_TRUE(running.waitReady(input)) << running.output();
    if (ended.output().find("it shows its window now") != std::string::npos) {
        bool shown = false;  // asked while it was still starting: shown once it has started
        for (int i = 0; i < 300 && !shown; ++i) {
            shown = showsWindowTitled(input.display(), "欢迎使用Zembrin");
            if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(shown);
    }
    EXPECT_EQ(running.stop(SIGTERM), 0) << running.output();
}

TEST(Conflicts, KeysAnotherProgramHoldsAreReportedOnceAndTakenOnceFreed) {
    e2e::Input input;
    e2e::Target target("zembrin-target", 400, 40, 360, 720);
    ASSERT_TRUE(input.activate(target.window()));
    Display* other = XOpenDisplay(nullptr);
    XGrabKey(other, input.keycode("m"), ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XGrabKey(other, input.keycode("Down"), 0, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    e2e::Zembrin zembrin;
    const char* messages[] = {"another program already holds Ctrl+Alt+M", "another program already holds ↓ (Down)"};
    auto said = [&](const char* message) { return zembrin.output().find(message) != std::string::npos; };
    for (int i = 0; i < 500 && !(said(messages[0]) && said(messages[1])); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(said(messages[0])) << zembrin.output();
    EXPECT_TRUE(said(messages[1])) << zembrin.output();

    XCloseDisplay(other);  // freed: taken at the next retry
    EXPECT_TRUE(zembrin.waitReady(input, 5));
    EXPECT_TRUE(zembrin.waitClaiming(input, true, 5));
    const std::string output = zembrin.output();
    for (const char* message : messages) EXPECT_EQ(output.find(message), output.rfind(message)) << "once: " << output;
    EXPECT_EQ(zembrin.stop(SIGTERM), 0);
}

TEST(Startup, HelpVersionAndClearFailuresWithoutADisplayOrXTest) {
    std::string out;
    EXPECT_EQ(e2e::runToEnd({ZEMBRIN_BINARY, "--help"}, {}, out), 0);
    EXPECT_THAT(out, ::testing::HasSubstr("--mirror CLASS"));
    EXPECT_EQ(e2e::runToEnd({ZEMBRIN_BINARY, "--version"}, {}, out), 0);
    EXPECT_THAT(out, ::testing::StartsWith("zembrin "));
    EXPECT_EQ(e2e::runToEnd({ZEMBRIN_BINARY, "--mirror"}, {}, out), 2);

    EXPECT_NE(e2e::runToEnd({"env", "-u", "DISPLAY", "WAYLAND_DISPLAY=wayland-1", ZEMBRIN_BINARY}, {}, out), 0);
    EXPECT_THAT(out, ::testing::HasSubstr("Wayland"));
    EXPECT_THAT(out, ::testing::HasSubstr("SDL_VIDEODRIVER=x11"));
    EXPECT_NE(e2e::runToEnd({ZEMBRIN_BINARY}, {"DISPLAY=:999"}, out), 0);
    EXPECT_THAT(out, ::testing::HasSubstr("cannot open the X display :999"));

    const std::string display = std::getenv("DISPLAY");
    {
        testx::XServer bare(false, {"-extension", "XTEST"});
        ASSERT_TRUE(bare.ok());
        EXPECT_NE(e2e::runToEnd({ZEMBRIN_BINARY}, {"DISPLAY=" + bare.display()}, out), 0);
        EXPECT_THAT(out, ::testing::HasSubstr("no XTest extension"));
    }
    setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    testx::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
