// The views' animation frames: while a gesture plays they come a moment after
// its steps (posted from the logic's thread), otherwise on the 16 ms timer. On
// a fake clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariantAnimation>
#include <thread>

#include "FrameClock.h"

namespace zembrin::ui::testing {
namespace {

TEST(FrameClock, AStepDrawsAFrameAMomentAfterAndTheTimerLeavesTheFramesToTheStepsForAWhile) {
    qint64 now = 1000;
    FrameClock clock([&] { return now; }, 0);  // the step's frame at the loop's next turn
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1000.0);
    animation.setDuration(1000);
    animation.start();
    // Qt starts its animations' clock from queued calls, one behind the other.
    for (int i = 0; i < 10 && !clock.isRunning(); ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(clock.isRunning());
    const double atStart = animation.currentValue().toDouble();

    now += 30;
    std::thread([&] { clock.stepPosted(); }).join();  // a step posted on the logic's thread
    now += 2;
    QElapsedTimer waited;
    waited.start();
    while (animation.currentValue().toDouble() == atStart && waited.elapsed() < 1000) QCoreApplication::processEvents();
    const double afterStep = animation.currentValue().toDouble();
    EXPECT_NEAR(afterStep - atStart, 32, 1) << "the step's frame shows the time up to the frame";

    now += FrameClock::stepsKeepFramesMs - 7;
    clock.tick();
    EXPECT_EQ(animation.currentValue().toDouble(), afterStep) << "the timer draws nothing between steps";

    now += 10;  // the steps have stopped: the timer draws again
    clock.tick();
    EXPECT_NEAR(animation.currentValue().toDouble() - afterStep, FrameClock::stepsKeepFramesMs + 3, 1);
    animation.stop();
}

TEST(FrameClock, AStepsFrameWaitsItsMomentRatherThanFallingOnTheStep) {
    qint64 now = 1000;
    FrameClock clock([&] { return now; }, 60'000);
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1000.0);
    animation.setDuration(1000);
    animation.start();
    for (int i = 0; i < 10 && !clock.isRunning(); ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(clock.isRunning());
    const double atStart = animation.currentValue().toDouble();
    now += 30;
    std::thread([&] { clock.stepPosted(); }).join();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(animation.currentValue().toDouble(), atStart);
    animation.stop();
}

}  // namespace
}  // namespace zembrin::ui::testing
