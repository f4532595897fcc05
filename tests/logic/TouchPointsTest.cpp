/*
 * Checks the overlay that marks where gestures touch, first its place and visibility, then the
 * marks themselves. The mirroring app's front state passes through the console controller, which
 * shows or hides the overlay, and the controller's periodic tick moves it after the window. The
 * last test runs each gesture on the simulated desktop and compares the posted points with the
 * marks computed from the same profile and picture. The profile is shared state, so the tests
 * change it before they launch the window or compute marks.
 */
#include "Actions.h"
#include "Console.h"
#include "Fixture.h"
#include "Settings.h"
#include "TouchPoints.h"

namespace zembrin::testing {
namespace {

using platform::FingerEvent;
using platform::Point;
using platform::Rect;

class TouchPointsTest : public ZembrinTest {
protected:
    /// Start-up as the program does it: the console set up, following the mirroring app's front state.
    void startFollowing() {
        // The handler is in place before the watching starts, and the current state is then handed
        // over by hand. An app already in front is thus followed without waiting for its next
        // change.
        auto& console = ConsoleController::shared();
        console.setup();
        MirrorState::shared().onFrontChange = [](bool front) { ConsoleController::shared().frontChanged(front); };
        MirrorState::shared().start();
        console.frontChanged(MirrorState::shared().isFront);
    }
    TouchPoints& points() { return TouchPoints::shared(); }
};

// Walks one overlay through its life: shown, moved with the window, hidden with the app, shown
// again and switched off. Showing and hiding take effect without advancing the clock, while a
// moved window is noticed at the next follow tick.
TEST_F(TouchPointsTest, CoversThePhonesPictureFollowsTheWindowAndHidesWithIt) {
    const uint64_t window = launchMirror();  // 400 × 800 at (100, 50)
    startFollowing();
    EXPECT_EQ(desk.overlay(), nullptr) << "no window until the marks are wanted";

    points().show(true);  // at once, not at the next tick
    ASSERT_NE(desk.overlay(), nullptr);
    EXPECT_TRUE(desk.overlay()->visible);
    EXPECT_EQ(desk.overlay()->frame, mirrorFrame);
    // The picture is given relative to the overlay, not to the screen, so it starts at 0, 0
    // although the window is at 100, 50.
    EXPECT_EQ(points().picture.get(), (Rect{{0, 0}, {400, 800}}));

    const Rect moved{{300, 20}, {400, 800}};
    desk.setWindowFrame(window, moved);
    desk.advance(ConsoleController::followInterval);
    EXPECT_EQ(desk.overlay()->frame, moved);
    const int moves = desk.overlay()->setFrameCalls;
    desk.advance(4 * ConsoleController::followInterval);
    EXPECT_EQ(desk.overlay()->setFrameCalls, moves) << "an unchanged place is not set again";

    activateOther();
    EXPECT_FALSE(desk.overlay()->visible);
    desk.activate(mirrorPid);
    EXPECT_TRUE(desk.overlay()->visible);

    Settings::shared().showConsole = false;  // the console's own switch leaves the marks alone
    desk.advance(ConsoleController::followInterval);
    EXPECT_TRUE(desk.overlay()->visible);

    points().show(false);
    EXPECT_FALSE(desk.overlay()->visible);
    // Several follow ticks pass here, and none may bring the switched-off overlay back.
    desk.advance(2);
    EXPECT_FALSE(desk.overlay()->visible);
    // The same panel served every show and hide above.
    EXPECT_EQ(desk.panelsCreated(), 1);
}

// The aspect is width over height: 0.45 × 800 = 360, which leaves (400 - 360) / 2 = 20 on either
// side. The frame is rounded outwards so that it covers the half pixels at both ends, and the
// picture keeps its exact place inside it, 0.5 from the left.
TEST_F(TouchPointsTest, LiesOnThePictureBetweenTheBlackBarsToWholePixels) {
    Settings::shared().profile.pictureAspect = 0.45;  // 400 × 800 window: a 360-wide picture, bars of 20
    launchMirror(true, {{100.5, 50}, {400, 800}});
    points().shown = true;
    startFollowing();
    ASSERT_TRUE(desk.overlay() && desk.overlay()->visible);
    // The picture spans x 120.5 … 480.5: the window takes the whole pixels 120 … 481.
    EXPECT_EQ(desk.overlay()->frame, (Rect{{120, 50}, {361, 800}}));
    EXPECT_EQ(points().picture.get(), (Rect{{0.5, 0}, {360, 800}}));
}

// The request made too early is remembered: bringing the app to the front is enough, with no
// second call to show. Until then either no overlay or a hidden one will do.
TEST_F(TouchPointsTest, WantedBeforeTheWindowIsInFrontShowsOnlyOnceItIs) {
    launchMirror(false);
    startFollowing();
    points().show(true);
    EXPECT_TRUE(!desk.overlay() || !desk.overlay()->visible);
    desk.activate(mirrorPid);
    ASSERT_TRUE(desk.overlay());
    EXPECT_TRUE(desk.overlay()->visible);
    desk.terminate(mirrorPid);
    EXPECT_FALSE(desk.overlay()->visible);
}

// The marks are where the gestures touch: each gesture runs on the simulated
// desktop and its posted points are compared with the marks of the same picture.
TEST_F(TouchPointsTest, EveryGestureTouchesWhereItsMarkIs) {
    AppProfile& profile = Settings::shared().profile;
    // The bars lie above and below this time: 400 / 0.5 = 800 high, so (900 - 800) / 2 = 50 is
    // left over at the top, and the picture starts at 50 + 50 = 100.
    profile.pictureAspect = 0.5;  // 400 × 900 window: a 400 × 800 picture at y 100
    profile.playPoint = {0.3, 0.2};
    profile.cleanPoint = {1, 1};  // clamped to the picture's last pixel
    profile.swipeStart = {0.6, 0.8};
    profile.swipeTravel = 0.3;
    launchMirror(true, {{100, 50}, {400, 900}});
    const Rect picture{{100, 100}, {400, 800}};
    const Touch::Marks marks = Touch::marks(profile, picture);
    auto& actions = Actions::shared();
    // Collects where the finger was down or dragged, leaving out the lift, and then clears the
    // records so that the next gesture is judged by its own points. A click therefore yields one
    // point, a drag its whole path.
    auto presses = [&] {
        std::vector<Point> at;
        for (const auto& p : desk.posted())
            if (p.kind == sim::Posted::Kind::finger && p.finger != FingerEvent::up) at.push_back(p.point);
        desk.clearRecords();
        return at;
    };

    actions.clickPlay();
    desk.advance(1);
    EXPECT_EQ(presses(), (std::vector<Point>{marks.play}));
    // 100 + 0.3 × 400 = 220 and 100 + 0.2 × 800 = 260.
    EXPECT_EQ(marks.play, (Point{220, 260}));
    actions.clickClean();
    desk.advance(1);
    EXPECT_EQ(presses(), (std::vector<Point>{marks.clean}));
    EXPECT_EQ(marks.clean, (Point{499, 899}));
    actions.holdStart();
    desk.advance(1);
    EXPECT_EQ(presses(), (std::vector<Point>{marks.hold}));
    actions.holdEnd();
    desk.advance(1);
    desk.clearRecords();  // the lift slides off the mark on purpose

    // Only the two ends of the drag are compared with the mark; the points between them are left
    // open.
    for (const auto& [direction, path] : {std::pair{1.0, marks.seekForward}, std::pair{-1.0, marks.seekBack}}) {
        actions.seek(direction);
        desk.advance(1);
        auto at = presses();
        ASSERT_FALSE(at.empty());
        EXPECT_EQ(at.front(), path.from);
        EXPECT_EQ(at.back(), path.to);
    }
    EXPECT_NEAR(marks.seekForward.to.x - marks.seekForward.from.x, (0.92 - 0.04) * 400 * 5 / 38, 1e-9);

    // The second advanced after each swipe outlasts the cool-down; a swipe begun within it would
    // be refused and post nothing.
    for (const auto& [direction, path] : {std::pair{1.0, marks.next}, std::pair{-1.0, marks.previous}}) {
        actions.swipe(direction);
        desk.advance(1);
        auto at = presses();
        ASSERT_FALSE(at.empty());
        EXPECT_EQ(at.front(), path.from);
        EXPECT_EQ(at.back(), path.to);
    }
    // Next starts at 100 + 0.8 × 800 = 740 and rises by 0.3 × 800 = 240. Previous starts at the
    // mirrored height, 100 + 0.2 × 800 = 260, and falls by the same amount, so here both end at
    // 500.
    EXPECT_EQ(marks.next, (Touch::Path{{340, 740}, {340, 500}}));
    EXPECT_EQ(marks.previous, (Touch::Path{{340, 260}, {340, 500}}));

    // The same profile object is still in use, so the new style applies to the next swipe. The
    // cursor is first put outside the picture, so the scroll can only begin at its mark if the
    // gesture moves there itself.
    profile.swipeStyle = SwipeStyle::scroll;
    desk.moveCursor({5, 5});
    actions.swipe(1);
    desk.advance(1);
    ASSERT_FALSE(desk.posted().empty());
    EXPECT_EQ(desk.posted().front().point, marks.scroll) << "parked where the mark is";
}

}  // namespace
}  // namespace zembrin::testing
