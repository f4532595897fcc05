// The one rule between the threads: the logic lives on its thread, widgets on
// the GUI thread. A feed carries snapshots across, commands go back queued, and
// a widget or the logic reached from the wrong thread fails at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Feed.h"
#include "GuiThread.h"
#include "Observable.h"

namespace zembrin::ui::testing {
namespace {

/// A second thread with its own event loop, made the logic's for the test.
class LogicThread {
public:
    LogicThread() {
        anchor_.moveToThread(&thread_);
        thread_.start();
        setLogicThread(&anchor_);
    }
    ~LogicThread() {
        setLogicThread(nullptr);
        thread_.quit();
        thread_.wait();
    }
    /// Runs action there and waits; what was queued there before runs first.
    void call(const std::function<void()>& action) {
        QMetaObject::invokeMethod(&anchor_, action, Qt::BlockingQueuedConnection);
    }
    QThread* thread() { return &thread_; }

private:
    QThread thread_;
    QObject anchor_;
};

struct Counter : Observable {
    Observed<int> value{*this, 0};
};

/// Runs the GUI thread's loop until done, for at most two seconds.
bool guiUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

class ThreadsTest : public ::testing::Test {
protected:
    ThreadsTest() {
        logic.call([this] {
            counter = std::make_unique<Counter>();
            feed = Feed<int>([this] {
                ++reads;
                readOn.push_back(QThread::currentThread());
                return counter->value.get();
            });
            feed.observe(*counter);
        });
    }
    ~ThreadsTest() override {
        logic.call([this] {
            feed = {};
            counter.reset();
        });
    }

    LogicThread logic;
    std::unique_ptr<Counter> counter;
    Feed<int> feed;
    int reads = 0;
    std::vector<QThread*> readOn;
};

TEST_F(ThreadsTest, aFeedReadsOnTheLogicsThreadOncePerPieceOfWorkAndHandsNewSnapshotsToTheGuiThread) {
    QObject view;
    std::vector<int> shown;
    std::vector<QThread*> shownOn;
    feed.deliver(&view, [&](const int& value) {
        shown.push_back(value);
        shownOn.push_back(QThread::currentThread());
    });
    EXPECT_EQ(feed.latest(), 0);

    logic.call([this] {  // three changes in one piece of work: one read, after the last
        counter->value = 1;
        counter->value = 2;
        counter->value = 3;
    });
    ASSERT_TRUE(guiUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, std::vector<int>{3});
    EXPECT_EQ(reads, 2) << "the first snapshot and one more";
    for (QThread* thread : readOn) EXPECT_EQ(thread, logic.thread());
    EXPECT_EQ(shownOn.front(), QCoreApplication::instance()->thread());

    // A change to the same value reads again but hands nothing over.
    logic.call([this] { counter->value = 3; });
    logic.call([] {});  // the read queued behind it has run
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(shown, std::vector<int>{3});

    // Asked from the GUI thread (a menu opening): read there, and a new value comes over.
    logic.call([this] { counter->value = 5; });
    feed.readAgain();
    ASSERT_TRUE(guiUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.back(), 5);
}

TEST_F(ThreadsTest, aViewGoneBeforeItsSnapshotArrivesIsLeftAlone) {
    int shown = 0;
    {
        QObject view;
        feed.deliver(&view, [&](const int&) { ++shown; });
        logic.call([this] { counter->value = 7; });
        logic.call([] {});
    }  // the delivery is queued on the GUI thread, its view already gone
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(feed.latest(), 7);
}

// After a post the GUI thread hears of nothing for a moment: what the logic hands it
// waits, in order, and goes over at the hold's end.
TEST_F(ThreadsTest, workForTheGuiThreadHeldAfterAPostGoesOverInOrderWhenTheHoldEnds) {
    std::vector<int> ran;
    logic.call([&] {
        holdGuiWork(60'000);  // ended by hand below, not by its timer
        holdGuiWork(60'000);  // a second post during the hold changes nothing
        onGui([&] { ran.push_back(1); });
        onGui([&] { ran.push_back(2); });
    });
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(ran.empty()) << "held while the step makes its way";

    logic.call([&] {
        releaseGuiWork();
        onGui([&] { ran.push_back(3); });  // after the hold: straight over, behind the held work
    });
    ASSERT_TRUE(guiUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));

    // A hold ended by hand leaves its timer behind, which must not end the hold after it.
    std::atomic<bool> later{false};
    logic.call([&] {
        holdGuiWork(1);
        releaseGuiWork();
        holdGuiWork(60'000);
        onGui([&] { ran.push_back(4); });
        QTimer::singleShot(20, Qt::PreciseTimer, [&] { later = true; });  // due after the first hold's timer
    });
    ASSERT_TRUE(guiUntil([&] { return later.load(); }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 3u) << "still held: the first hold's timer ended nothing";
    logic.call([] { releaseGuiWork(); });
    ASSERT_TRUE(guiUntil([&] { return ran.size() == 4; }));

    // Held on the logic's thread only: the GUI thread's own work runs at once.
    logic.call([] { holdGuiWork(60'000); });
    bool atOnce = false;
    onGui([&] { atOnce = true; });
    EXPECT_TRUE(atOnce);
    logic.call([] { releaseGuiWork(); });
}

TEST_F(ThreadsTest, commandsRunOnTheLogicsThreadInTheOrderSent) {
    std::vector<int> ran;
    std::vector<QThread*> ranOn;
    for (int i = 0; i < 3; ++i)
        toLogic([&, i] {
            ran.push_back(i);
            ranOn.push_back(QThread::currentThread());
        });
    logic.call([] {});
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    for (QThread* thread : ranOn) EXPECT_EQ(thread, logic.thread());
    bool atOnce = false;
    logic.call([&] {
        toLogic([&] { atOnce = true; });  // already there: no queueing
        EXPECT_TRUE(atOnce);
    });
}

#ifndef NDEBUG
TEST(ThreadsDeathTest, aWidgetTouchedOffTheGuiThreadFailsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            QWidget widget;
            std::thread([&] {
                QEvent event(QEvent::UpdateRequest);
                QCoreApplication::sendEvent(&widget, &event);
            }).join();
        },
        "QWidget widget got a .* event off the GUI thread");
}
#endif

}  // namespace
}  // namespace zembrin::ui::testing
