// The main loop on Qt's event loop. Delayed actions and repeating timers share
// one queue ordered by due time, armed with a timer file descriptor at the
// exact due time: Qt timers count whole milliseconds, and sleeping the rest on
// the main thread would hold up keys and painting meanwhile. A step scheduled
// from inside a due action counts from that action's due time, so a chain of
// 15 ms steps keeps its cadence instead of adding each wake-up's lateness;
// after a step that began late the chain catches up at most 0.25 ms per step,
// so no step comes more than 0.25 ms sooner than asked (a fling's speed is
// read from them). Only a late start counts as lateness, not the time an
// action takes once begun.
// Short delays wake a little early and spin to their due time, except for a
// while after a spin lost the processor (a busy machine).
// Actions run on the thread that made the loop, and are queued from it.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Platform.h"

namespace qtplatform {

class MainLoop final : public QObject, public platform::MainLoop {
    Q_OBJECT
public:
    MainLoop();
    ~MainLoop() override;

    double uptime() override;
    void defer(std::function<void()> action) override;
    void after(double seconds, std::function<void()> action) override;
    void after(double seconds, std::shared_ptr<platform::CancellableWork> work) override;
    std::shared_ptr<platform::RepeatingTimer> repeatEvery(double interval, std::function<void()> action) override;

    /// Fires nothing more; called on the loop's own thread before that thread ends.
    void stop() { notifier_.reset(); }

    /// Runs after each action timed to the fraction of a millisecond (a delay of up to 0.1 s: a
    /// gesture's steps), on the loop's thread: the views time their frames by it.
    void setAfterTimedAction(std::function<void()> hook) { afterTimed_ = std::move(hook); }

    /// Delayed actions and timer firings still queued (cancelled and stopped ones included).
    std::size_t queued() const { return queue_.size(); }
    /// The earliest due time queued, in nanoseconds of the monotonic clock.
    std::optional<int64_t> nextDue() const {
        return queue_.empty() ? std::nullopt : std::optional(queue_.begin()->first.first);
    }

    /// When a delayed action runs: the time its own delays count from (origin) and when it fires (due).
    struct Plan {
        int64_t origin, due;
        friend bool operator==(const Plan&, const Plan&) = default;
    };
    /// The plan for `delay` asked inside an action whose origin is runningOrigin and which began at
    /// `began`; outside one, runningOrigin is -1 and `began` is now.
    static Plan plan(int64_t began, int64_t runningOrigin, int64_t delay);

private:
    class Timer;
    using Key = std::pair<int64_t, uint64_t>;  // due (ns of the monotonic clock), sequence
    struct Entry {
        int64_t origin;
        bool precise;  // a short delay: woken early and spun to the due time
        std::function<void()> action;
    };

    static int64_t nowNanos();
    /// When the running action began, or now outside one.
    int64_t began() const;
    void schedule(int64_t delay, std::function<void()> action);
    void enqueue(Plan plan, std::function<void()> action, bool precise);
    void arm();
    void fire();

    std::map<Key, Entry> queue_;
    uint64_t sequence_ = 0;
    int timerFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    int64_t runningDue_ = -1;   // the running action's origin
    int64_t runningBegan_ = 0;  // when it began
    int64_t spinResumes_ = 0;   // short delays wake early and spin again from this time
    std::function<void()> afterTimed_;
};

}  // namespace qtplatform
