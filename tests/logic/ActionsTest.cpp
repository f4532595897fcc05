#include "Actions.h"
#include "Fixture.h"
#include "Settings.h"

namespace zembrin::testing {
namespace {

using platform::Point;
using sim::Step;

class ActionsTest : public ZembrinTest {
protected:
    Actions& actions() { return Actions::shared(); }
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

TEST_F(ActionsTest, CleanPointAndOverlappingClicks) {
    launchMirror();
    desk.moveCursor({900, 700});
    actions().clickClean();
    desk.advance(0.02);
    actions().clickClean();  // saves the first click's point as "the cursor"
    desk.advance(1);
    const double x = 100 + 0.862 * 400, y = 50 + 0.912 * 800;
    EXPECT_TIMELINE(desk.posted(), {0, 'W', x, y}, {0, 'D', x, y}, {0.02, 'W', x, y}, {0.02, 'D', x, y},
                    {0.05, 'U', x, y}, {0.07, 'U', x, y}, {0.10, 'W', 900, 700}, {0.12, 'W', x, y});
    EXPECT_EQ(desk.cursor(), (Point{x, y}));
}

TEST_F(ActionsTest, UnreadableCursorComesHomeToTheOrigin) {
    launchMirror();
    desk.failCursorProbe(true);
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
    EXPECT_EQ(desk.posted().size(), 2u);  // park + first scroll
}

TEST_F(ActionsTest, EventsThatCannotBeCreatedAreSkippedButTheGestureGoesOn) {
    launchMirror();
    desk.failEventCreation(true);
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
class SwipeCooldownTest : public ActionsTest, public ::testing::WithParamInterface<CooldownCase> {};

TEST_P(SwipeCooldownTest, SecondSwipe) {
    launchMirror();
    desk.moveCursor({300, 400});
    actions().swipe(+1);
    desk.advanceTo(GetParam().second);
    actions().swipe(+1);
    desk.advance(1);
    EXPECT_EQ(desk.posted().size(), GetParam().runs ? 40u : 20u);
}

INSTANTIATE_TEST_SUITE_P(Actions, SwipeCooldownTest,
                         ::testing::Values(CooldownCase{"while_running", 0.3, false},
                                           CooldownCase{"within_cooldown", 0.4, false},
                                           CooldownCase{"just_before_cooldown", 0.449, false},
                                           CooldownCase{"at_cooldown", 0.45, true},
                                           CooldownCase{"after_cooldown", 0.8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, ProfileWithOneStepOrFewerPostsOneEvent) {
    for (int64_t steps : {1, 0, -3}) {
        restart();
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

TEST_F(ActionsTest, SeekBackAndASecondSeekWhileOneRuns) {
    launchMirror();
    actions().seek(-1);
    desk.advance(0.2);
    actions().seek(+1);  // ignored: the first is still running
    desk.advance(1);
    ASSERT_EQ(desk.posted().size(), 16u);
    EXPECT_NEAR(desk.posted()[14].point.x, 300 - 46.316, 1e-3);
    actions().seek(+1);  // free again
    EXPECT_EQ(desk.posted().size(), 18u);
}

TEST_F(ActionsTest, HoldPressesAtTheHoldPointAndReleasesWhereTheCursorIs) {
    launchMirror();
    desk.moveCursor({900, 700});
    actions().holdStart();
    actions().holdStart();  // second start does nothing
    EXPECT_TRUE(desk.leftButtonHeld());
    EXPECT_EQ(actions().holdRestore, (Point{900, 700}));
    desk.advance(0.5);
    desk.moveCursor({445, 460});  // the user nudges the mouse
    actions().holdEnd();
    actions().holdEnd();  // end without a hold does nothing
    EXPECT_TIMELINE(desk.posted(), {0, 'W', 440, 450}, {0, 'D', 440, 450}, {0.5, 'U', 445, 460}, {0.5, 'W', 900, 700});
    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_FALSE(actions().holdRestore);
}

}  // namespace
}  // namespace zembrin::testing
