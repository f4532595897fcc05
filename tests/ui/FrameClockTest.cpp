// The views' animation frames: while a gesture plays they come a moment after
// its steps (posted from the logic's thread), otherwise on the 16 ms timer. On
// a fake clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVariantAnimation>
#include <functional>
#include <memory>
#include <thread>

#include "FrameClock.h"
#include "GuiThread.h"

namespace zembrin::ui::testing {
namespace {

/// An animation running under a frame clock on a fake clock; steps are posted from another thread.
class Frames : public ::testing::Test {
protected:
    void start() {
        clock = std::make_unique<FrameClock>([this] { return now; });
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
    start();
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

// Posted from the logic's thread just after a gesture's event, the step's notice waits with the rest
// of the logic's held work: no frame falls on the step itself.
TEST_F(Frames, AStepsFrameWaitsWhileTheLogicsWorkIsHeldAfterAPost) {
    start();
    QThread logic;
    QObject anchor;
    anchor.moveToThread(&logic);
    logic.start();
    setLogicThread(&anchor);
    auto onLogic = [&](const std::function<void()>& action) {
        QMetaObject::invokeMethod(&anchor, action, Qt::BlockingQueuedConnection);
    };
    now += 30;
    onLogic([this] {
        holdGuiWork(60'000);  // ended by hand below
        clock->stepPosted();
    });
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(value(), atStart) << "no frame with the step";

    onLogic([] { releaseGuiWork(); });
    QElapsedTimer waited;
    waited.start();
    while (value() == atStart && waited.elapsed() < 1000) QCoreApplication::processEvents();
    EXPECT_NEAR(value() - atStart, 30, 1) << "the step's frame once the hold ends";
    setLogicThread(nullptr);
    logic.quit();
    logic.wait();
}

}  // namespace
}  // namespace zembrin::ui::testing
