// The simulated desktop's clock is what every timing test stands on.
#include <string>

#include "Fixture.h"

namespace zembrin::testing {
namespace {

TEST(SimClockTest, DueActionsRunInTimeOrderTiesInQueueOrder) {
    sim::SimDesktop desk;
    std::string log;
    desk.after(0.2, [&] { log += "c"; });
    desk.after(0.1, [&] { log += "a"; });
    desk.after(0.1, [&] { log += "b"; });
    desk.defer([&] { log += "0"; });
    auto cancelled = std::make_shared<platform::CancellableWork>([&] { log += "x"; });
    desk.after(0.15, cancelled);
    cancelled->cancel();
    desk.after(0.1, [&] {
        // Work queued while running and falling due within the advance runs too.
        desk.after(0.05, [&] { log += "n"; });
    });
    // Six actions were queued, but the cancelled one no longer counts.
    EXPECT_EQ(desk.pendingActions(), 5u);
    desk.advance(0.19);
    EXPECT_EQ(log, "0abn");
    EXPECT_NEAR(desk.now(), 0.19, 1e-12);
    desk.advance(0.01);
    EXPECT_EQ(log, "0abnc");
    EXPECT_EQ(desk.pendingActions(), 0u);
}

// The first step runs directly at 0 and each later one is queued by the step before it, so 20
// steps span 19 gaps: 19 × 0.015 = 0.285. Each step sees its own due time although a single
// advance runs them all.
TEST(SimClockTest, ActionsSeeTheirOwnDueTimeAndStepsDoNotDrift) {
    sim::SimDesktop desk;
    std::vector<double> times;
    std::function<void(int)> step = [&](int n) {
        times.push_back(desk.now());
        if (n < 20) desk.after(0.015, [&, n] { step(n + 1); });
    };
    step(1);
    desk.advance(1);
    ASSERT_EQ(times.size(), 20u);
    EXPECT_EQ(times.back(), 0.285);  // whole nanoseconds: exact
    EXPECT_EQ(desk.uptime(), sim::SimDesktop::bootUptime + 1);
}

// The ticks fall at 0.6, 1.2 and 1.8, and the next would be at 2.4. Stopping at 2.0 prevents it,
// and the timer leaves the live count.
TEST(SimClockTest, RepeatingTimersTickUntilStopped) {
    sim::SimDesktop desk;
    std::vector<double> ticks;
    auto timer = desk.repeatEvery(0.6, [&] { ticks.push_back(desk.now()); });
    desk.advance(2.0);
    EXPECT_EQ(ticks, (std::vector<double>{0.6, 1.2, 1.8}));
    EXPECT_EQ(desk.liveTimers(), 1u);
    EXPECT_EQ(desk.pendingActions(), 0u);  // ticks are not one-shot actions
    timer->stop();
    desk.advance(2.0);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_EQ(desk.liveTimers(), 0u);
}

TEST(SimInputTest, EventsPassWithoutATapAndAreRecorded) {
    sim::SimDesktop desk;
    desk.launch(3, "org.example.app", true);
    EXPECT_FALSE(desk.keyDown(platform::Key::down));
    EXPECT_FALSE(desk.buttonUp(platform::Button::back));
    ASSERT_EQ(desk.delivered().size(), 2u);
    EXPECT_EQ(desk.delivered()[0].input.key, platform::Key::down);
    EXPECT_EQ(desk.delivered()[1].input.kind, platform::Input::Kind::buttonUp);
    // The record keeps the process that was in front, here the 3 given at launch.
    EXPECT_EQ(desk.delivered()[1].frontmost, 3);
}

}  // namespace
}  // namespace zembrin::testing
