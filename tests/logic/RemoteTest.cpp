#include "Actions.h"
#include "Fixture.h"
#include "KeyTap.h"

namespace zembrin::testing {
namespace {

struct RemoteCase {
    const char* name;
    PadKey key;
    std::size_t count;  // events posted over the whole gesture (cursor outside the window)
    int64_t swipes;
};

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

INSTANTIATE_TEST_SUITE_P(Remote, RemoteTest,
                         ::testing::Values(RemoteCase{"up", PadKey::up, 44, 0}, RemoteCase{"down", PadKey::down, 44, 1},
                                           RemoteCase{"left", PadKey::left, 16, 0},
                                           RemoteCase{"right", PadKey::right, 16, 0},
                                           RemoteCase{"play", PadKey::play, 4, 0},
                                           RemoteCase{"clean", PadKey::clean, 4, 0}),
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
    EXPECT_EQ(desk.posted().size(), 44u);  // one swipe only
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
