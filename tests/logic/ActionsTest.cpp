#include <gmock/gmock.h>

#include "Actions.h"
#include "Fixture.h"
#include "Settings.h"
#include "TouchPoints.h"

namespace zembrin::testing {
namespace {

using platform::Point;
using platform::Rect;
using sim::Step;

class ActionsTest : public ZembrinTest {
protected:
    Actions& actions() { return Actions::shared(); }
    static void useStyle(SwipeStyle style) { Settings::shared().profile.swipeStyle = style; }
    /// The next-episode burst of the built-in profile from t0 (20 × delta, 15 ms apart).
    static std::vector<Step> burst(double t0, int delta) {
        std::vector<Step> steps;
        for (int k = 0; k < 20; ++k) steps.push_back({t0 + k * 0.015, 'S', 0, 0, delta});
        return steps;
    }
    static std::vector<Step> concat(std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

// --- clicks ---------------------------------------------------------------

TEST_F(ActionsTest, ClickPressesAtThePlayPointAndPutsTheCursorBack) {
    launchMirror();
    desk.moveCursor({900, 700});
    actions().clickPlay();
    desk.advance(1);
    EXPECT_TIMELINE(desk.posted(), {0, 'W', 300, 410}, {0, 'D', 300, 410}, {0.05, 'U', 300, 410},
                    {0.10, 'W', 900, 700});
    EXPECT_EQ(desk.cursor(), (Point{900, 700}));
    EXPECT_FALSE(desk.leftButtonHeld());
}

TEST_F(ActionsTest, ASecondClickWaitsForTheFingerAndTheCursorComesHomeAfterIt) {
    launchMirror();
    desk.moveCursor({900, 700});
    actions().clickClean();
    desk.advance(0.02);
    actions().clickClean();
    desk.advance(1);
    const double x = 100 + 0.862 * 400, y = 50 + 0.912 * 800;
    EXPECT_TIMELINE(desk.posted(), {0, 'W', x, y}, {0, 'D', x, y}, {0.05, 'U', x, y}, {0.05, 'W', x, y},
                    {0.05, 'D', x, y}, {0.10, 'U', x, y}, {0.15, 'W', 900, 700});
    EXPECT_EQ(desk.cursor(), (Point{900, 700}));
}

TEST_F(ActionsTest, UnreadableCursorComesHomeToTheOrigin) {
    launchMirror();
    desk.failCursorQuery(true);
    actions().clickPlay();
    desk.advance(1);
    EXPECT_EQ(desk.posted().back().point, (Point{0, 0}));
    EXPECT_EQ(desk.cursor(), (Point{0, 0}));
}

TEST_F(ActionsTest, NoMirrorFrameMeansNoGestureAndNoTrace) {
    desk.moveCursor({5, 5});
    actions().clickPlay();
    actions().swipe(+1);
    actions().seek(+1);
    actions().holdStart();
    actions().holdEnd();
    desk.advance(2);
    EXPECT_TRUE(desk.posted().empty());
    EXPECT_FALSE(actions().swiping || actions().seeking || actions().holding);
    EXPECT_EQ(actions().lastSwipe, 0);
    // The window appears: the next swipe runs at once, no cool-down was started.
    launchMirror();
    actions().swipe(+1);
    EXPECT_EQ(desk.posted().size(), 2u);  // the finger goes down where the cursor went
}

TEST_F(ActionsTest, EventsThatCannotBeCreatedAreSkippedButTheGestureGoesOn) {
    useStyle(SwipeStyle::scroll);
    launchMirror();
    desk.failPosting(true);
    actions().swipe(+1);
    actions().seek(+1);
    desk.advance(1);
    // Only warps remain (they need no event); the flags still clear.
    for (const auto& p : desk.posted()) EXPECT_EQ(p.kind, sim::Posted::Kind::warp) << sim::describe(p);
    EXPECT_FALSE(actions().swiping);
    EXPECT_FALSE(actions().seeking);
}

// --- swipes ---------------------------------------------------------------

TEST_F(ActionsTest, SwipeFromOutsideParksTheCursorAndPutsItBack) {
    useStyle(SwipeStyle::scroll);
    launchMirror();
    desk.moveCursor({900, 700});
    actions().swipe(+1);
    EXPECT_TRUE(actions().swiping);
    desk.advance(0.334);
    EXPECT_TRUE(actions().swiping);
    desk.advance(0.001);
    EXPECT_FALSE(actions().swiping);
    auto expected = concat({{0, 'W', 300, 50 + 0.55 * 800}}, burst(0, -40));
    expected.push_back({0.335, 'W', 900, 700});
    EXPECT_TIMELINE(desk.posted(), expected);
}

TEST_F(ActionsTest, CursorWellInsideStaysWhereItIs) {
    useStyle(SwipeStyle::scroll);
    launchMirror();
    desk.moveCursor({101, 51});  // just inside the one-point border
    actions().swipe(-1);
    desk.advance(1);
    EXPECT_TIMELINE(desk.posted(), burst(0, +40));
    EXPECT_EQ(desk.cursor(), (Point{101, 51}));
}

struct BorderCase {
    const char* name;
    Point cursor;
    bool parked;
};
class SwipeBorderTest : public ActionsTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(SwipeBorderTest, TheOutermostPointCountsAsOutside) {
    useStyle(SwipeStyle::scroll);
    launchMirror();  // (100, 50) 400 × 800; inside is [101, 499) × [51, 849)
    desk.moveCursor(GetParam().cursor);
    actions().swipe(+1);
    desk.advance(1);
    EXPECT_EQ(desk.posted().front().kind == sim::Posted::Kind::warp, GetParam().parked);
    EXPECT_EQ(desk.cursor(), GetParam().cursor);
}

INSTANTIATE_TEST_SUITE_P(Actions, SwipeBorderTest,
                         ::testing::Values(BorderCase{"left_border", {100.5, 400}, true},
                                           BorderCase{"first_inside", {101, 400}, false},
                                           BorderCase{"right_inner_edge", {499, 400}, true},
                                           BorderCase{"just_before_right", {498.99, 400}, false},
                                           BorderCase{"bottom_inner_edge", {300, 849}, true},
                                           BorderCase{"far_away", {1200, 10}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CooldownCase {
    const char* name;
    double second;  // when the second swipe is asked for
    bool runs;
};
class SwipeCooldownTest : public ActionsTest,
                          public ::testing::WithParamInterface<std::tuple<SwipeStyle, CooldownCase>> {};

TEST_P(SwipeCooldownTest, SecondSwipe) {
    const auto& [style, c] = GetParam();
    useStyle(style);
    launchMirror();
    desk.moveCursor({300, 400});
    actions().swipe(+1);
    desk.advanceTo(c.second);
    actions().swipe(+1);
    desk.advance(1);
    // scroll, cursor inside: 20 wheel events; drag: down, 19 moves with their warps, the last move, up,
    // the cursor home
    const std::size_t one = style == SwipeStyle::scroll ? 20 : 43;
    EXPECT_EQ(desk.posted().size(), c.runs ? 2 * one : one);
}

INSTANTIATE_TEST_SUITE_P(Actions, SwipeCooldownTest,
                         ::testing::Combine(::testing::Values(SwipeStyle::scroll, SwipeStyle::drag),
                                            ::testing::Values(CooldownCase{"while_running", 0.3, false},
                                                              CooldownCase{"within_cooldown", 0.4, false},
                                                              CooldownCase{"just_before_cooldown", 0.449, false},
                                                              CooldownCase{"at_cooldown", 0.45, true},
                                                              CooldownCase{"after_cooldown", 0.8, true})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == SwipeStyle::drag ? "drag_" : "scroll_") +
                                    std::get<1>(info.param).name;
                         });

TEST_F(ActionsTest, ProfileWithOneStepOrFewerPostsOneEvent) {
    for (int64_t steps : {1, 0, -3}) {
        restart();
        useStyle(SwipeStyle::scroll);
        launchMirror();
        desk.clearRecords();
        desk.moveCursor({300, 400});
        Settings::shared().profile.steps = steps;
        const double t0 = desk.now();
        actions().swipe(+1);
        desk.advance(1);
        EXPECT_TIMELINE(desk.posted(), {t0, 'S', 0, 0, -40});
        EXPECT_FALSE(actions().swiping);
    }
}

// --- the touch fling ------------------------------------------------------------

/// A fling of the built-in profile from t0: finger down at `from`, 20 moves 15 ms apart
/// evenly to `to`, the last one with the lift, the cursor home 50 ms later.
std::vector<Step> fling(double t0, Point from, Point to, Point home, int steps = 20, double interval = 0.015) {
    std::vector<Step> expected{{t0, 'W', from.x, from.y}, {t0, 'D', from.x, from.y}};
    for (int k = 1; k < steps; ++k) {
        const double y = from.y + (to.y - from.y) * k / steps, t = t0 + k * interval;
        expected.push_back({t, 'W', from.x, y});
        expected.push_back({t, 'G', from.x, y});
    }
    const double end = t0 + steps * interval;
    expected.push_back({end, 'G', to.x, to.y});
    expected.push_back({end, 'U', to.x, to.y});
    expected.push_back({end + 0.05, 'W', home.x, home.y});
    return expected;
}

const Rect phoneWindow{{100, 50}, {400, 800}};  // the fixture's mirroring window

struct FlingCase {
    const char* name;
    Rect window;    // the mirroring window as the swipe sees it
    Rect openedAs;  // the window when it was first seen (the phone's ratio)
    double direction;
    Point cursor;
    Point from, to;  // where the finger lands and lifts
};
class FlingTest : public ActionsTest, public ::testing::WithParamInterface<FlingCase> {};

TEST_P(FlingTest, OneVerticalDragOnThePicture) {
    const FlingCase& c = GetParam();
    auto window = launchMirror(true, c.openedAs);
    Mirror::frame();  // first seen at the phone's ratio
    desk.setWindowFrame(window, c.window);
    desk.moveCursor(c.cursor);
    actions().swipe(c.direction);
    EXPECT_TRUE(actions().swiping);
    EXPECT_TRUE(desk.leftButtonHeld());
    desk.advance(0.349);
    EXPECT_TRUE(actions().swiping);
    desk.advance(0.001);
    EXPECT_FALSE(actions().swiping);
    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_TIMELINE(desk.posted(), fling(0, c.from, c.to, c.cursor));
    EXPECT_EQ(desk.cursor(), c.cursor);
}

// Built-in profile: next = finger from 0.80 up to 0.14 of the picture, previous = the mirror image
// (0.20 down to 0.86). The picture is the window fitted to the ratio it opened with (400 × 800 → 1 : 2),
// centred.
INSTANTIATE_TEST_SUITE_P(
    Actions, FlingTest,
    ::testing::Values(
        FlingCase{"next_cursor_outside", phoneWindow, phoneWindow, +1, {900, 700}, {300, 690}, {300, 162}},
        FlingCase{"previous_cursor_outside", phoneWindow, phoneWindow, -1, {900, 700}, {300, 210}, {300, 738}},
        FlingCase{"next_cursor_inside", phoneWindow, phoneWindow, +1, {250, 400}, {300, 690}, {300, 162}},
        // widened to 600 × 800: bars of 100 left and right, the picture stays 400 × 800 in the middle
        FlingCase{"bars_left_and_right", {{100, 50}, {600, 800}}, phoneWindow, +1, {900, 700}, {400, 690}, {400, 162}},
        // made taller, 400 × 1000: bars of 100 above and below
        FlingCase{
            "bars_above_and_below", {{100, 50}, {400, 1000}}, phoneWindow, -1, {900, 700}, {300, 310}, {300, 838}},
        // shrunk to half and moved: the picture follows
        FlingCase{"resized_to_fit", {{0, 0}, {200, 400}}, phoneWindow, +1, {900, 700}, {100, 320}, {100, 56}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, FlingMeetsAndroidsTouchRulesOnAnyPhone) {
    // Android: touch slop 8 dp, a pager takes a drag past 16 dp; a fling needs ≥ 400 dp/s over about the
    // last 100 ms and ≥ 25 dp of travel; a gap over 40 ms between moves reads as a stop; a press inside the
    // slop for 400 ms becomes a long press. Without a fling, ViewPager turns past 60 % of the page plus its
    // slop. Phones are 730–900 dp high.
    const AppProfile p = AppProfile::builtIn();
    EXPECT_FALSE(Touch::flingProblem(p));
    const double duration = static_cast<double>(p.steps) * p.stepInterval;
    for (double dpHigh : {730.0, 780.0, 900.0}) {
        const double travel = p.swipeTravel * dpHigh;
        EXPECT_GT(travel / static_cast<double>(p.steps), 16) << dpHigh;  // the first move leaves the paging slop
        EXPECT_LT(p.stepInterval, 0.04) << dpHigh;
        EXPECT_GE(travel / duration, 2 * 400) << dpHigh;  // constant speed: the last 100 ms are as fast as the whole
        EXPECT_GT(travel - 16, 0.6 * dpHigh) << dpHigh;   // the distance alone turns the page
    }
    EXPECT_LE(p.swipeStart.y, 0.80);  // above the progress bar
    EXPECT_LT(p.steps + 2, 60);       // the mirroring program's queue keeps every event, the lift among them
    EXPECT_EQ(p.swipeStyle, SwipeStyle::drag);
}

struct FlingRuleCase {
    const char* name;
    std::function<void(AppProfile&)> change;
    const char* field;  // the field blamed, or nullptr when sound
};
class FlingRuleTest : public ActionsTest, public ::testing::WithParamInterface<FlingRuleCase> {};

TEST_P(FlingRuleTest, Rule) {
    AppProfile p = AppProfile::builtIn();
    GetParam().change(p);
    auto problem = Touch::flingProblem(p);
    if (!GetParam().field) {
        EXPECT_FALSE(problem) << problem->what;
        return;
    }
    ASSERT_TRUE(problem);
    EXPECT_STREQ(problem->field, GetParam().field) << problem->what;
}

INSTANTIATE_TEST_SUITE_P(
    Actions, FlingRuleTest,
    ::testing::Values(
        FlingRuleCase{"built_in", [](AppProfile&) {}, nullptr},
        FlingRuleCase{"scroll_needs_no_fling",
                      [](AppProfile& p) { p.swipeStyle = SwipeStyle::scroll, p.swipeTravel = 0.1; }, nullptr},
        FlingRuleCase{"travel_too_short", [](AppProfile& p) { p.swipeTravel = 0.4; }, "swipeTravel"},
        FlingRuleCase{"travel_at_the_minimum", [](AppProfile& p) { p.swipeTravel = 0.65; }, nullptr},
        FlingRuleCase{"start_on_the_bar", [](AppProfile& p) { p.swipeStart.y = 0.85; }, "swipeStart"},
        FlingRuleCase{"runs_off_the_picture", [](AppProfile& p) { p.swipeStart.y = 0.7, p.swipeTravel = 0.75; },
                      "swipeStart"},
        FlingRuleCase{"ends_on_the_top_edge", [](AppProfile& p) { p.swipeStart.y = 0.7, p.swipeTravel = 0.7; },
                      nullptr},
        FlingRuleCase{"too_many_moves", [](AppProfile& p) { p.steps = 50, p.stepInterval = 0.005; }, "steps"},
        FlingRuleCase{"moves_too_far_apart", [](AppProfile& p) { p.steps = 10, p.stepInterval = 0.03; },
                      "stepInterval"},
        FlingRuleCase{"too_slow", [](AppProfile& p) { p.steps = 40, p.stepInterval = 0.025; }, "stepInterval"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, FlingWithOneStepOrFewerMovesOnceToTheEnd) {
    for (int64_t steps : {1, 0, -3}) {
        restart();
        launchMirror();
        desk.clearRecords();
        desk.moveCursor({900, 700});
        Settings::shared().profile.steps = steps;
        const double t0 = desk.now();
        actions().swipe(+1);
        desk.advance(1);
        EXPECT_TIMELINE(desk.posted(), fling(t0, {300, 690}, {300, 162}, {900, 700}, 1));
        EXPECT_FALSE(actions().swiping);
    }
}

TEST_F(ActionsTest, FlingStaysOnThePictureWhateverTheProfileSays) {
    launchMirror();
    desk.moveCursor({900, 700});
    auto& profile = Settings::shared().profile;
    profile.swipeStart = {1.4, 0.9};
    profile.swipeTravel = 3;
    profile.steps = 2;
    actions().swipe(+1);
    desk.advance(1);
    // x clamped to the last column, the finger stops at the picture's top edge
    EXPECT_TIMELINE(desk.posted(), fling(0, {499, 770}, {499, 50}, {900, 700}, 2));
    for (const auto& p : desk.posted())
        if (p.kind == sim::Posted::Kind::finger) {
            EXPECT_TRUE(mirrorFrame.contains(p.point)) << sim::describe(p);
        }
}

TEST_F(ActionsTest, GivenAspectRatioOverridesTheWindowsOwn) {
    launchMirror(true, {{100, 50}, {600, 800}});  // first seen already letterboxed
    Settings::shared().profile.pictureAspect = 0.5;
    desk.moveCursor({900, 700});
    actions().clickPlay();
    desk.advance(1);
    EXPECT_EQ(desk.posted()[1].point, (Point{400, 410}));  // the middle of the 400-wide picture
}

TEST_F(ActionsTest, TheRatioIsTakenWhenTheWindowAppearsBeforeAnyGesture) {
    MirrorState::shared().start();
    auto window = launchMirror();  // the launch and activation notifications look at it
    desk.runDue();
    desk.setWindowFrame(window, {{100, 50}, {600, 800}});  // widened before the first key
    desk.moveCursor({900, 700});
    actions().clickClean();
    ASSERT_EQ(desk.posted().size(), 2u);
    EXPECT_EQ(desk.posted()[1].point, (Point{200 + 0.862 * 400, 50 + 0.912 * 800}));  // not 100 + 0.862 × 600
}

TEST_F(ActionsTest, ARelaunchedMirrorIsMeasuredAfresh) {
    // The new copy has the old one's process id, and its window the closed window's id.
    MirrorState::shared().start();
    const auto window = launchMirror();
    Mirror::frame();  // seen at 1 : 2
    desk.terminate(mirrorPid);
    desk.runDue();
    desk.launch(mirrorPid, std::string(Mirror::programId));
    desk.addWindow(mirrorPid, {{100, 50}, {600, 800}}, window);  // a wider phone now
    desk.activate(mirrorPid);
    desk.runDue();
    desk.moveCursor({900, 700});
    actions().clickPlay();
    ASSERT_EQ(desk.posted().size(), 2u);
    EXPECT_EQ(desk.posted()[1].point, (Point{400, 410}));  // the whole window is the picture
}

// --- the mirroring window closes mid-gesture ---------------------------------------

struct GoneCase {
    const char* name;
    SwipeStyle style;
    void (Actions::*start)(double);
    double direction;
};
class GoneMidGestureTest : public ActionsTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(GoneMidGestureTest, PostsNothingMoreLiftsTheFingerAndBringsTheCursorHome) {
    const GoneCase& c = GetParam();
    useStyle(c.style);
    launchMirror();
    desk.moveCursor({900, 700});
    (actions().*c.start)(c.direction);
    desk.advance(0.13);
    desk.terminate(mirrorPid);
    const std::size_t before = desk.posted().size();
    desk.advance(1);
    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_EQ(desk.cursor(), (Point{900, 700}));
    EXPECT_FALSE(actions().swiping || actions().seeking);
    // After the window went: at most a lift, then the cursor's way home.
    std::string after;
    for (std::size_t i = before; i < desk.posted().size(); ++i) after += sim::describe(desk.posted()[i]) + "\n";
    const auto& last = desk.posted().back();
    EXPECT_EQ(last.kind, sim::Posted::Kind::warp) << after;
    EXPECT_EQ(desk.posted().size() - before, c.style == SwipeStyle::scroll ? 1u : 2u) << after;
}

INSTANTIATE_TEST_SUITE_P(Actions, GoneMidGestureTest,
                         ::testing::Values(GoneCase{"scroll_swipe", SwipeStyle::scroll, &Actions::swipe, +1},
                                           GoneCase{"drag_swipe", SwipeStyle::drag, &Actions::swipe, +1},
                                           GoneCase{"seek", SwipeStyle::drag, &Actions::seek, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- seek and hold ----------------------------------------------------------

TEST_F(ActionsTest, SeekForwardDragsAlongTheBar) {
    launchMirror();
    desk.moveCursor({900, 700});
    actions().seek(+1);
    desk.advance(0.43);
    EXPECT_TRUE(actions().seeking);
    desk.advance(0.01);
    EXPECT_FALSE(actions().seeking);
    const double y = 50 + 0.876 * 800, dx = 0.88 * 400 * 5 / 38;
    std::vector<Step> expected{{0, 'W', 300, y}, {0, 'D', 300, y}};
    for (int k = 1; k <= 6; ++k) {
        double t = 0.12 + (k - 1) * 0.03, x = 300 + k * dx / 6;
        expected.push_back({t, 'W', x, y});
        expected.push_back({t, 'G', x, y});
    }
    expected.push_back({0.39, 'U', 300 + dx, y});
    expected.push_back({0.44, 'W', 900, 700});
    EXPECT_TIMELINE(desk.posted(), expected);
    EXPECT_NEAR(desk.posted()[13].point.x, 346.316, 1e-3);
    EXPECT_NEAR(desk.posted()[3].point.x - 300, 7.7193, 1e-4);
}

TEST_F(ActionsTest, SeekBackAndASecondSeekWaitingForTheFirst) {
    launchMirror();
    actions().seek(-1);
    desk.advance(0.2);
    actions().seek(+1);  // waits: the first has the finger until 0.39 s
    desk.advance(1);
    // The first: down, six moves, up; the second the same from its lift on; then the cursor home.
    ASSERT_EQ(desk.posted().size(), 31u);
    EXPECT_NEAR(desk.posted()[14].point.x, 300 - 46.316, 1e-3);
    EXPECT_NEAR(desk.posted()[16].time, 0.39, 1e-9);
    EXPECT_EQ(desk.posted()[16].finger, platform::FingerEvent::down);
    EXPECT_NEAR(desk.posted()[29].point.x, 300 + 46.316, 1e-3);
    EXPECT_NEAR(desk.posted()[30].time, 0.83, 1e-9);
}

TEST_F(ActionsTest, HoldPressesAtTheHoldPointAndSlidesOffWhereTheCursorIsBeforeLifting) {
    launchMirror();
    desk.moveCursor({900, 700});
    actions().holdStart();
    actions().holdStart();  // second start does nothing
    EXPECT_TRUE(desk.leftButtonHeld());
    desk.advance(0.5);
    desk.moveCursor({445, 460});  // the user nudges the mouse
    actions().holdEnd();
    actions().holdEnd();  // end without a hold does nothing
    EXPECT_TRUE(desk.leftButtonHeld());
    desk.advance(1);
    // 0.015 of the 800-high picture sideways, towards its middle; the lift after a 50 ms rest.
    EXPECT_TIMELINE(desk.posted(), {0, 'W', 440, 450}, {0, 'D', 440, 450}, {0.5, 'W', 433, 460}, {0.5, 'G', 433, 460},
                    {0.55, 'U', 433, 460}, {0.55, 'W', 900, 700});
    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_FALSE(actions().busy());
}

TEST_F(ActionsTest, AHoldOnTheLeftHalfSlidesRightAndStaysOnThePicture) {
    launchMirror();
    desk.moveCursor({900, 700});
    Settings::shared().profile.holdPoint = {0, 0.5};
    actions().holdStart();
    actions().holdEnd();
    desk.advance(1);
    EXPECT_TIMELINE(desk.posted(), {0, 'W', 100, 450}, {0, 'D', 100, 450}, {0, 'W', 112, 450}, {0, 'G', 112, 450},
                    {0.05, 'U', 112, 450}, {0.05, 'W', 900, 700});
}

// --- one finger -------------------------------------------------------------------

TEST_F(ActionsTest, AHoldAskedDuringASwipePressesWhenTheSwipeLifts) {
    launchMirror();
    desk.moveCursor({900, 700});
    actions().swipe(+1);
    desk.advance(0.1);
    actions().holdStart();
    EXPECT_TRUE(actions().holding);
    desk.advanceTo(0.299);
    EXPECT_EQ(desk.posted().back().finger, platform::FingerEvent::move);
    desk.advanceTo(0.3);
    EXPECT_EQ(desk.posted().back().point, (Point{440, 450}));  // the hold pressed right after the lift
    EXPECT_TRUE(desk.leftButtonHeld());
    desk.advanceTo(1);
    actions().holdEnd();
    desk.advance(1);
    EXPECT_EQ(sim::fingerProblem(desk.posted()), "");
    EXPECT_EQ(desk.cursor(), (Point{900, 700}));
    EXPECT_EQ(desk.posted().back().time, 1.05);  // home once, after the last gesture
}

TEST_F(ActionsTest, ASwipeDuringAHoldLiftsTheHoldFirst) {
    launchMirror();
    desk.moveCursor({900, 700});
    actions().holdStart();
    desk.advanceTo(0.5);
    actions().swipe(+1);
    EXPECT_FALSE(actions().holding);
    EXPECT_TRUE(actions().swiping);
    desk.advance(1);
    EXPECT_EQ(sim::fingerProblem(desk.posted()), "");
    auto expected = concat(
        {{0, 'W', 440, 450}, {0, 'D', 440, 450}, {0.5, 'W', 428, 450}, {0.5, 'G', 428, 450}, {0.55, 'U', 428, 450}},
        fling(0.55, {300, 690}, {300, 162}, {900, 700}));
    EXPECT_TIMELINE(desk.posted(), expected);
}

TEST_F(ActionsTest, AHoldThatNeverGotTheFingerEndsWithoutATouch) {
    launchMirror();
    actions().seek(+1);
    actions().holdStart();
    desk.advance(0.2);
    actions().holdEnd();
    EXPECT_FALSE(actions().holding);
    desk.advance(1);
    EXPECT_EQ(sim::fingerProblem(desk.posted()), "");
    for (const auto& p : desk.posted()) EXPECT_NE(p.point, (Point{440, 450})) << sim::describe(p);
}

TEST_F(ActionsTest, SeeksTakeTurnsAndOnlyOneWaits) {
    launchMirror();
    actions().seek(+1);
    desk.advance(0.1);
    actions().seek(+1);  // waits for the first
    actions().seek(-1);  // one seek already waits: refused
    desk.advance(2);
    EXPECT_EQ(sim::fingerProblem(desk.posted()), "");
    std::vector<double> downs;
    for (const auto& p : desk.posted())
        if (p.kind == sim::Posted::Kind::finger && p.finger == platform::FingerEvent::down) downs.push_back(p.time);
    EXPECT_THAT(downs, ::testing::ElementsAre(0, ::testing::DoubleNear(0.39, 1e-9)));  // no third
    EXPECT_FALSE(actions().seeking);
}

TEST_F(ActionsTest, AGestureThatCannotWaitIsDroppedWhole) {
    launchMirror();
    actions().holdStart();  // has the finger until it ends
    actions().seek(+1);
    for (int i = 0; i < int(Actions::maxWaiting); ++i) actions().clickPlay();  // the click lifts the hold
    const std::size_t posted = desk.posted().size();
    actions().clickClean();  // the queue is full: nothing of it ever posts
    EXPECT_EQ(desk.posted().size(), posted);
    desk.advance(3);
    EXPECT_EQ(sim::fingerProblem(desk.posted()), "");
    const Point clean{100 + 0.862 * 400, 50 + 0.912 * 800};
    for (const auto& p : desk.posted()) EXPECT_NE(p.point, clean) << sim::describe(p);
    EXPECT_FALSE(actions().busy());
}

TEST_F(ActionsTest, AScrollSwipeNeedsNoFingerAndLeavesAHeldOneAlone) {
    useStyle(SwipeStyle::scroll);
    launchMirror();
    desk.moveCursor({900, 700});
    actions().holdStart();
    actions().swipe(+1);  // no warp: the held finger keeps the cursor on the picture
    EXPECT_TRUE(actions().holding);
    desk.advance(0.5);
    actions().holdEnd();
    desk.advance(1);
    EXPECT_EQ(sim::fingerProblem(desk.posted()), "");
    auto expected = concat({{0, 'W', 440, 450}, {0, 'D', 440, 450}}, burst(0, -40));
    for (auto step :
         std::vector<Step>{{0.5, 'W', 428, 450}, {0.5, 'G', 428, 450}, {0.55, 'U', 428, 450}, {0.55, 'W', 900, 700}})
        expected.push_back(step);
    EXPECT_TIMELINE(desk.posted(), expected);
}

}  // namespace
}  // namespace zembrin::testing
