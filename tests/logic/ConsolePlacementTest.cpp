#include <ostream>

#include "Console.h"
#include "Fixture.h"
#include "Mirror.h"
#include "Settings.h"

namespace platform {
// Readable rectangles in failure messages (internal linkage: other tests may print their own way).
[[maybe_unused]] static void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.minX() << ", " << r.minY() << ", " << r.width() << " x " << r.height() << ")";
}
[[maybe_unused]] static void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace platform

namespace zembrin::testing {
namespace {

using platform::Display;
using platform::Rect;
using platform::Size;

// A 1440 × 900 primary display with a 25-point top panel and a 70-point bottom panel,
// and a 1920 × 1080 display to its right, bottoms level, with a 40-point bottom panel.
const Display primary{{{0, 0}, {1440, 900}}, {{0, 25}, {1440, 805}}};
const Display secondary{{{1440, -180}, {1920, 1080}}, {{1440, -180}, {1920, 1040}}};

class ConsoleTest : public ZembrinTest {
protected:
    ConsoleController& console() { return ConsoleController::shared(); }
    sim::PanelRecord& panel() { return *desk.panel(); }

    /// Set up, then tell the console the mirroring app's current front state, as start-up does.
    void startFollowing() {
        console().setup();
        MirrorState::shared().start();
        console().frontChanged(MirrorState::shared().isFront);
    }
};

struct PlacementCase {
    const char* name;
    std::vector<Display> displays;
    std::optional<std::size_t> mainDisplay;
    Rect mirror;
    bool dockLeft;
    Size contentSize;
    Rect expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public ConsoleTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, PlacesThePanelBesideTheMirroringWindow) {
    const auto& c = GetParam();
    desk.setDisplays(c.displays, c.mainDisplay);
    Settings::shared().dockLeft = c.dockLeft;
    launchMirror(true, c.mirror);
    console().setup();
    panel().contentSize = c.contentSize;
    MirrorState::shared().start();
    console().frontChanged(true);
    EXPECT_EQ(panel().frame, c.expected);
    EXPECT_TRUE(panel().visible);
}

const Size card{260, 266};
// The mirror at (300, 100, 400 × 600) has its bottom at 700: the card's top is at 700 − 266 = 434.
INSTANTIATE_TEST_SUITE_P(
    Placement, PlacementTest,
    ::testing::Values(
        PlacementCase{"RightWith14PointGapAndBottomsLevel",
                      {primary},
                      0,
                      {{300, 100}, {400, 600}},
                      false,
                      card,
                      {{714, 434}, card}},
        PlacementCase{
            "LeftWith14PointGapAndBottomsLevel", {primary}, 0, {{300, 100}, {400, 600}}, true, card, {{26, 434}, card}},
        // No room on the chosen side: pushed over the mirroring window, never to the other side.
        PlacementCase{"LeftClampedToLeftMargin", {primary}, 0, {{100, 100}, {400, 600}}, true, card, {{8, 434}, card}},
        PlacementCase{
            "RightClampedToRightMargin", {primary}, 0, {{1100, 100}, {300, 600}}, false, card, {{1172, 434}, card}},
        // Bottom at 880, behind the bottom panel: raised to 8 above the work area's bottom (830).
        PlacementCase{
            "RaisedAboveTheBottomPanel", {primary}, 0, {{300, 200}, {400, 680}}, false, card, {{714, 556}, card}},
        PlacementCase{
            "LoweredBelowTheTopPanel", {primary}, 0, {{300, 100}, {400, 100}}, false, card, {{714, 33}, card}},
        // Taller than the work area less the margins: the top ends 8 below the work area's top (25).
        PlacementCase{"TallPanelHangsFromTheTopMargin",
                      {primary},
                      0,
                      {{300, 100}, {400, 600}},
                      false,
                      {260, 900},
                      {{714, 33}, {260, 900}}},
        // Centre (3100, 400) is on the secondary display: clamped to its right margin, not the primary's.
        PlacementCase{"SecondaryDisplayChosenByCentre",
                      {primary, secondary},
                      0,
                      {{2900, 100}, {400, 600}},
                      false,
                      card,
                      {{3092, 434}, card}},
        // Centre on no display: the main display (here the secondary) bounds the panel.
        PlacementCase{"CentreOffEveryDisplayUsesTheMainOne",
                      {primary, secondary},
                      1,
                      {{100, -900}, {400, 600}},
                      false,
                      card,
                      {{1448, -172}, card}},
        PlacementCase{"NoDisplayForTheCentreAndNoMainDisplayMeansNoClamp",
                      {primary},
                      std::nullopt,
                      {{-1000, 100}, {400, 600}},
                      false,
                      card,
                      {{-586, 434}, card}},
        // No displays at all: nothing clamps.
        PlacementCase{"NoDisplaysAtAll", {}, std::nullopt, {{300, 100}, {400, 600}}, false, card, {{714, 434}, card}},
        // 514.5 → 515, −0.5 → −1, −173.5 → −174, 433.5 → 434: halves away from zero (neither to even nor
        // up); the size stays.
        PlacementCase{"HalvesRoundAwayFromZero",
                      {},
                      std::nullopt,
                      {{100.5, -400.5}, {400, 600}},
                      false,
                      {260.25, 200},
                      {{515, -1}, {260.25, 200}}},
        PlacementCase{"HalvesRoundAwayFromZeroOnTheLeft",
                      {},
                      std::nullopt,
                      {{100, 99.5}, {400, 600}},
                      true,
                      {259.5, 266},
                      {{-174, 434}, {259.5, 266}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, FollowsTheWindowAndTheSideWithinOneTick) {
    uint64_t window = launchMirror(true, {{300, 100}, {400, 600}});
    startFollowing();
    ASSERT_EQ(panel().frame.origin, (platform::Point{714, 434}));

    desk.setWindowFrame(window, {{350, 150}, {400, 600}});
    desk.advance(0.2);
    EXPECT_EQ(panel().frame.origin, (platform::Point{714, 434}));
    desk.advance(0.05);
    EXPECT_EQ(panel().frame.origin, (platform::Point{764, 484}));

    Settings::shared().dockLeft = true;
    desk.advance(0.25);
    EXPECT_EQ(panel().frame.origin, (platform::Point{76, 484}));

    // A taller content (the shortcut list unfolded) is picked up through the content size.
    panel().contentSize = {260, 400};
    desk.advance(0.25);
    EXPECT_EQ(panel().frame, (Rect{{76, 350}, {260, 400}}));
}

TEST_F(ConsoleTest, AnUnchangedTargetLeavesTheFrameAndVisibilityAlone) {
    launchMirror(true, {{300, 100}, {400, 600}});
    startFollowing();
    desk.advance(2.0);  // eight ticks
    EXPECT_EQ(panel().setFrameCalls, 1);
    EXPECT_EQ(panel().showCalls, 1);
    EXPECT_EQ(panel().hideCalls, 0);
}

// Each cause hides the panel at the next tick; the timer keeps running, so the
// panel is back within one tick of the cause clearing.
TEST_F(ConsoleTest, HidesForEachCauseAndComesBackWithinOneTick) {
    struct Cause {
        const char* name;
        std::function<void()> set;
        std::function<void()> clear;
    };
    uint64_t window = 0;
    const Rect frame{{300, 100}, {400, 600}};
    const std::vector<Cause> causes = {
        {"console switched off", [] { Settings::shared().showConsole = false; },
         [] { Settings::shared().showConsole = true; }},
        // Nothing passes the flip on to the console here, so only the tick sees it.
        {"not frontmost", [this] { activateOther(); }, [this] { desk.activate(mirrorPid); }},
        {"no window", [&] { desk.removeWindow(window); }, [&] { window = desk.addWindow(mirrorPid, frame); }},
    };
    window = launchMirror(true, frame);
    startFollowing();
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.name);
        ASSERT_TRUE(panel().visible);
        cause.set();
        desk.advance(0.25);
        EXPECT_FALSE(panel().visible);
        cause.clear();
        desk.advance(0.25);
        EXPECT_TRUE(panel().visible);
        EXPECT_EQ(panel().frame, (Rect{{714, 434}, {260, 266}}));
    }
}

TEST_F(ConsoleTest, FrontChangedKeepsAtMostOneFollowTimer) {
    launchMirror(true);
    console().setup();
    MirrorState::shared().start();

    console().frontChanged(true);
    console().frontChanged(true);
    EXPECT_EQ(desk.liveTimers(), 1u);

    console().frontChanged(false);
    EXPECT_EQ(desk.liveTimers(), 0u);
    EXPECT_FALSE(panel().visible);
    const int setFrames = panel().setFrameCalls;
    desk.advance(1.0);
    EXPECT_EQ(panel().setFrameCalls, setFrames);
    EXPECT_FALSE(panel().visible);
}

TEST_F(ConsoleTest, FalseHidesAPanelThatWasNeverShown) {
    launchMirror(false);
    startFollowing();
    EXPECT_EQ(panel().createdWith, ConsoleController::initialContentRect);
    EXPECT_FALSE(panel().visible);
    EXPECT_EQ(panel().showCalls, 0);
    EXPECT_EQ(desk.liveTimers(), 0u);
}

TEST_F(ConsoleTest, ComingToTheFrontWakesTheConsoleAndRestartsItsIdleCountdown) {
    launchMirror(true);
    console().setup();
    MirrorState::shared().start();
    auto& model = *console().model;
    model.active = false;

    console().frontChanged(true);
    EXPECT_TRUE(model.active);
    desk.advance(2.9);
    EXPECT_TRUE(model.active);
    desk.advance(0.1);
    EXPECT_FALSE(model.active);
}

TEST_F(ConsoleTest, NothingHappensBeforeSetup) {
    launchMirror(true);
    MirrorState::shared().start();
    console().frontChanged(true);
    desk.advance(0.5);
    EXPECT_EQ(desk.panel(), nullptr);
}

}  // namespace
}  // namespace zembrin::testing
