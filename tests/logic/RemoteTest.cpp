#include "Actions.h"
#include "Fixture.h"
#include "KeyTap.h"

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace zembrin::testing {
namespace {

struct RemoteCase {
    const char* name;
    PadKey key;
    std::size_t count;  // events posted over the whole gesture (cursor outside the window)
    int64_t swipes;
    platform::Point at;      // where the gesture acts: the first press, or the cursor at the first scroll
    platform::Point travel;  // from the press to the release; scroll deltas summed as y; nothing for a click
    friend void PrintTo(const RemoteCase& c, std::ostream* out) { *out << c.name; }
};

/// Where a recorded gesture acted and how far it went, as the columns above describe it.
std::pair<platform::Point, platform::Point> whereAndHowFar(const std::vector<sim::Posted>& posted) {
    std::optional<platform::Point> at;
    platform::Point travel;
    for (const sim::Posted& p : posted) {
        if (p.kind == sim::Posted::Kind::scroll) {
            if (!at) at = p.cursor;
            travel.y += p.delta;
        } else if (p.kind == sim::Posted::Kind::finger) {
            if (!at) at = p.point;
            if (p.finger == platform::FingerEvent::up) travel = {p.point.x - at->x, p.point.y - at->y};
        }
    }
    return {at.value_or(platform::Point{}), travel};
}

class RemoteTest : public ZembrinTest, public ::testing::WithParamInterface<RemoteCase> {
protected:
    ConsoleModel& model() { return *ConsoleController::shared().model; }
};

TEST_P(RemoteTest, StartsTheGestureThenLightsTheKey) {
    launchMirror();
    desk.moveCursor({900, 700});
    Remote::perform(GetParam().key);
    EXPECT_EQ(model().pressed.get(), GetParam().key);
    EXPECT_TRUE(model().active);
    EXPECT_EQ(model().swipeCount, GetParam().swipes);
    desk.advance(1);
    EXPECT_EQ(desk.posted().size(), GetParam().count);
    auto [at, travel] = whereAndHowFar(desk.posted());
    EXPECT_NEAR(at.x, GetParam().at.x, 1e-6);
    EXPECT_NEAR(at.y, GetParam().at.y, 1e-6);
    EXPECT_NEAR(travel.x, GetParam().travel.x, 1e-3);
    EXPECT_NEAR(travel.y, GetParam().travel.y, 1e-3);
    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_EQ(desk.cursor(), (platform::Point{900, 700}));
}

TEST_P(RemoteTest, WithoutTheMirroringAppOnlyThePadReacts) {
    desk.moveCursor({900, 700});
    Remote::perform(GetParam().key);
    desk.advance(0.5);  // glowing
    EXPECT_TRUE(desk.posted().empty());
    EXPECT_EQ(desk.cursor(), (platform::Point{900, 700}));
    EXPECT_EQ(model().flash.get(), GetParam().key);
    EXPECT_EQ(model().swipeCount, GetParam().swipes);
}

// The mirroring window is 400 × 800 at (100, 50): a swipe flings a finger 66 %
// of the height, up from 80 % down (next) or down from 20 % (previous); a seek
// drags 5 s of a 38 s episode along a bar 88 % of the width, 87.6 % down; play
// and clear-screen click their points.
INSTANTIATE_TEST_SUITE_P(Remote, RemoteTest,
                         ::testing::Values(RemoteCase{"up", PadKey::up, 43, 0, {300, 210}, {0, 528}},
                                           RemoteCase{"down", PadKey::down, 43, 1, {300, 690}, {0, -528}},
                                           RemoteCase{"left", PadKey::left, 16, 0, {300, 750.8}, {-46.316, 0}},
                                           RemoteCase{"right", PadKey::right, 16, 0, {300, 750.8}, {46.316, 0}},
                                           RemoteCase{"play", PadKey::play, 4, 0, {300, 410}, {0, 0}},
                                           RemoteCase{"clean", PadKey::clearScreen, 4, 0, {444.8, 779.6}, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZembrinTest, RemoteDownCountsEvenWhenTheSwipeIsRefused) {
    launchMirror();
    auto& model = *ConsoleController::shared().model;
    Remote::perform(PadKey::down);
    desk.advance(0.2);  // still running
    Remote::perform(PadKey::down);
    desk.advance(0.2);  // within the cool-down
    Remote::perform(PadKey::down);
    Remote::perform(PadKey::up);
    desk.advance(1);
    EXPECT_EQ(model.swipeCount, 3);
    EXPECT_EQ(desk.posted().size(), 43u);  // one swipe only
}

TEST_F(ZembrinTest, RemoteLeftAndRightNeverHold) {
    launchMirror();
    Remote::perform(PadKey::right);
    desk.advance(0.5);
    Remote::perform(PadKey::right);
    desk.advance(1);
    EXPECT_FALSE(Actions::shared().holding);
    EXPECT_EQ(desk.posted().size(), 32u);  // two seeks
}

}  // namespace
}  // namespace zembrin::testing
