#include "Fixture.h"
#include "Mirror.h"

namespace zembrin::testing {
namespace {

class MirrorStateTest : public ZembrinTest {
protected:
    MirrorStateTest() {
        state().onFrontChange = [this](bool front) { flips.push_back({front, state().isFront}); };
        state().subscribe([this] { ++notifications; });
    }
    MirrorState& state() { return MirrorState::shared(); }

    struct Flip {
        bool value;
        bool visible;  // isFront as the callback saw it
        bool operator==(const Flip&) const = default;
    };
    std::vector<Flip> flips;
    int notifications = 0;
};

TEST_F(MirrorStateTest, FollowsTheThreeNotifications) {
    state().start();
    EXPECT_TRUE(flips.empty());
    EXPECT_FALSE(state().isRunning);

    launchMirror(false);  // launched in the background
    EXPECT_TRUE(state().isRunning);
    EXPECT_FALSE(state().isFront);
    EXPECT_TRUE(flips.empty());

    desk.activate(mirrorPid);
    EXPECT_TRUE(state().isFront);
    EXPECT_EQ(flips, (std::vector<Flip>{{true, true}}));

    desk.activate(mirrorPid);  // still frontmost: nothing
    EXPECT_EQ(flips.size(), 1u);

    activateOther();
    EXPECT_FALSE(state().isFront);
    EXPECT_TRUE(state().isRunning);
    EXPECT_EQ(flips.back(), (Flip{false, false}));

    desk.activate(mirrorPid);
    desk.terminate(mirrorPid);  // quits while frontmost
    EXPECT_FALSE(state().isRunning);
    EXPECT_FALSE(state().isFront);
    EXPECT_EQ(flips, (std::vector<Flip>{{true, true}, {false, false}, {true, true}, {false, false}}));
}

TEST_F(MirrorStateTest, IsRunningNotifiesOnEveryRefreshIsFrontOnlyOnAChange) {
    state().refresh();
    EXPECT_EQ(notifications, 1);  // isRunning, unchanged
    state().refresh();
    EXPECT_EQ(notifications, 2);
    launchMirror(true);
    notifications = 0;
    state().refresh();  // isRunning and isFront both assigned: isFront flipped
    EXPECT_EQ(notifications, 2);
    state().refresh();
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(flips.size(), 1u);
}

TEST_F(MirrorStateTest, StartFiresWhenAlreadyFrontmost) {
    launchMirror(true);
    EXPECT_TRUE(flips.empty());  // not started: no observers yet
    state().start();
    EXPECT_EQ(flips, (std::vector<Flip>{{true, true}}));
}

TEST_F(MirrorStateTest, WithoutACallbackPropertiesStillUpdate) {
    state().onFrontChange = nullptr;
    state().start();
    launchMirror(true);
    EXPECT_TRUE(state().isFront);
    EXPECT_TRUE(state().isRunning);
}

TEST_F(MirrorStateTest, HandlersDoNothingOnceTheStateIsGone) {
    state().start();
    flips.clear();
    context.reset();  // the services end; the desktop keeps the handlers it was given
    context.emplace(desk.platform());
    launchMirror(true);  // the old handlers run: a state they kept alive would flip and report it
    EXPECT_TRUE(flips.empty());
}

}  // namespace
}  // namespace zembrin::testing
