// The views' animation frames: while a gesture plays they come a moment after
// its steps (posted from the logic's thread), otherwise on the 16 ms timer. On
// a fake clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariantAnimation>
#include <memory>
#include <thread>

#include "FrameClock.h"

namespace zembrin::ui::testing {
namespace {

/// An animation running under a frame clock on a fake clock; steps are posted from another thread.
class Frames : public ::testing::Test {
protected:
    void start(int afterStepMs) {
        clock = std::make_unique<FrameClock>([this] { return now; }, afterStepMs);
        animation.setStartValue(0.0);
        animation.setEndValue(1000.0);
        animation.setDuration(1000);
        animation.start();
        // Qt starts its animations' clock from queued calls, one behind the other.
        for (int i = 0; i < 10 && !clock->isRunning(); ++i) QCoreApplication::processEvents();
        ASSERT_TRUE(clock->isRunning());
        atStart = value();
    }
    void TearDown() override { animation.stop(); }
    double value() const { return animation.currentValue().toDouble(); }
    void postStep() {
        std::thread([this] { clock->stepPosted(); }).join();  // as the logic's thread does
    }

    qint64 now = 1000;
    std::unique_ptr<FrameClock> clock;
    QVariantAnimation animation;
    double atStart = 0;
};

TEST_F(Frames, AStepDrawsAFrameAMomentAfterAndTheTimerLeavesTheFramesToTheStepsForAWhile) {
    start(0);  // the step's frame at the loop's next turn
    now += 30;
    postStep();
    now += 2;
    QElapsedTimer waited;
    waited.start();
    while (value() == atStart && waited.elapsed() < 1000) QCoreApplication::processEvents();
    const double afterStep = value();
    EXPECT_NEAR(afterStep - atStart, 32, 1) << "the step's frame shows the time up to the frame";

    now += FrameClock::stepsKeepFramesMs - 7;
    clock->tick();
    EXPECT_EQ(value(), afterStep) << "the timer draws nothing between steps";

    now += 10;  // the steps have stopped: the timer draws again
    clock->tick();
    EXPECT_NEAR(value() - afterStep, FrameClock::stepsKeepFramesMs + 3, 1);
}

TEST_F(Frames, AStepsFrameWaitsItsMomentRatherThanFallingOnTheStep) {
    start(60'000);
    now += 30;
    postStep();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(value(), atStart);
}

}  // namespace
}  // namespace zembrin::ui::testing
