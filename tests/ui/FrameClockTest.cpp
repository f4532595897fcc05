// The views' animation frames: while a gesture plays they come right after its
// steps (posted from the logic's thread), otherwise on the 16 ms timer. On a
// fake clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariantAnimation>
#include <thread>

#include "FrameClock.h"

namespace zembrin::ui::testing {
namespace {

TEST(FrameClock, AStepDrawsAFrameAtOnceAndTheTimerLeavesTheFramesToTheStepsForAWhile) {
    qint64 now = 1000;
    FrameClock clock([&] { return now; });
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
    QCoreApplication::processEvents();
    const double afterStep = animation.currentValue().toDouble();
    EXPECT_NEAR(afterStep - atStart, 30, 1) << "the step's frame shows the time up to the step";

    now += FrameClock::stepsKeepFramesMs - 5;
    clock.tick();
    EXPECT_EQ(animation.currentValue().toDouble(), afterStep) << "the timer draws nothing between steps";

    now += 10;  // the steps have stopped: the timer draws again
    clock.tick();
    EXPECT_NEAR(animation.currentValue().toDouble() - afterStep, FrameClock::stepsKeepFramesMs + 5, 1);
    animation.stop();
}

}  // namespace
}  // namespace zembrin::ui::testing
