#include "platform/qt/QtMainLoop.h"

#include "platform/qt/Trace.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cmath>
#include <ctime>

namespace qtplatform {

namespace {
// Beyond this lateness a chain counts from now again, rather than firing a burst to catch up.
constexpr int64_t maxCatchUp = 5'000'000;
// After a late step a chain gains at most this much per step on its timeline: a fling's speed is
// read from its last steps, so a step much shorter than asked would be a spike in it.
constexpr int64_t maxGainPerStep = 250'000;
// A wake-up this close before the due time sleeps the rest instead of re-arming.
constexpr int64_t sleepWindow = 200'000;
// Steps this soon after their scheduling (a gesture's steps, a click's lift)
// wake this much early and spin to the due time: the kernel's and the event
// loop's wake-up delay (0.04 ms typical, 0.25 ms at the p99 here) would
// otherwise land on the step. It costs at most this much CPU per step.
constexpr int64_t preciseUpTo = 100'000'000;
constexpr int64_t spinLead = 250'000;
// A spin that ends this late lost the processor: on a busy machine a spinning
// thread uses up its short slice and then waits behind the others, later than
// had it slept. Steps then wake at their due time for a while.
constexpr int64_t spinPreempted = 50'000;
constexpr int64_t spinBackOff = 2'000'000'000;

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

int64_t toNanos(double seconds) {
    if (!(seconds > 0)) return 0;
    return static_cast<int64_t>(std::llround(seconds * 1e9));
}
}  // namespace

class MainLoop::Timer final : public platform::RepeatingTimer {
public:
    Timer(MainLoop& loop, int64_t interval, std::function<void()> action)
        : loop_(loop), interval_(std::max<int64_t>(interval, 1'000'000)), action_(std::move(action)) {}
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }

    static void schedule(const std::shared_ptr<Timer>& timer, int64_t due) {
        std::weak_ptr<Timer> weak = timer;
        timer->loop_.enqueue(
            {due, due},
            [weak, due] {
                auto self = weak.lock();
                if (!self || !self->running_) return;
                // The next firing is queued first: the action may stop the timer.
                schedule(self, due + self->interval_);
                self->action_();
            },
            timer->interval_ <= preciseUpTo);
    }
    int64_t interval() const { return interval_; }

private:
    MainLoop& loop_;
    int64_t interval_;
    std::function<void()> action_;
    bool running_ = true;
};

MainLoop::MainLoop() : timerFd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    notifier_ = std::make_unique<QSocketNotifier>(timerFd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        uint64_t expirations = 0;
        [[maybe_unused]] auto ignored = ::read(timerFd_, &expirations, sizeof expirations);
        fire();
    });
}

MainLoop::~MainLoop() {
    notifier_.reset();
    if (timerFd_ >= 0) ::close(timerFd_);
}

int64_t MainLoop::nowNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

double MainLoop::uptime() { return static_cast<double>(nowNanos()) / 1e9; }

MainLoop::Plan MainLoop::plan(int64_t began, int64_t runningOrigin, int64_t delay) {
    const int64_t origin = runningOrigin >= 0 && began - runningOrigin < maxCatchUp ? runningOrigin : began;
    // Began late by more than the gain allowed: fire a little sooner than asked, not at once.
    return {origin + delay, std::max(origin + delay, began + delay - maxGainPerStep)};
}

int64_t MainLoop::began() const { return runningDue_ >= 0 ? runningBegan_ : nowNanos(); }

void MainLoop::schedule(int64_t delay, std::function<void()> action) {
    enqueue(plan(began(), runningDue_, delay), std::move(action), delay <= preciseUpTo);
}

void MainLoop::defer(std::function<void()> action) {
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void MainLoop::after(double seconds, std::function<void()> action) { schedule(toNanos(seconds), std::move(action)); }

void MainLoop::after(double seconds, std::shared_ptr<platform::CancellableWork> work) {
    schedule(toNanos(seconds), [work] { work->perform(); });
}

std::shared_ptr<platform::RepeatingTimer> MainLoop::repeatEvery(double interval, std::function<void()> action) {
    auto timer = std::make_shared<Timer>(*this, toNanos(interval), std::move(action));
    Timer::schedule(timer, plan(began(), runningDue_, timer->interval()).origin);
    return timer;
}

void MainLoop::enqueue(Plan plan, std::function<void()> action, bool precise) {
    queue_.emplace(Key{plan.due, ++sequence_}, Entry{plan.origin, precise, std::move(action)});
    if (runningDue_ < 0) arm();  // fire() re-arms once the running action returns
}

void MainLoop::arm() {
    itimerspec spec{};  // all zero: disarmed
    if (!queue_.empty()) {
        // The earliest wake-up: a precise entry just after the first may need it sooner.
        const int64_t lead = nowNanos() >= spinResumes_ ? spinLead : 0;
        auto wakeUp = [lead](int64_t due, bool precise) { return precise ? due - lead : due; };
        int64_t wake = wakeUp(queue_.begin()->first.first, queue_.begin()->second.precise);
        for (auto it = std::next(queue_.begin()); it != queue_.end() && it->first.first - lead < wake; ++it)
            if (it->second.precise) wake = std::min(wake, wakeUp(it->first.first, true));
        // An absolute time; one already past fires at once (zero would disarm).
        const int64_t due = std::max<int64_t>(wake, 1);
        spec.it_value = {static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
    }
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void MainLoop::fire() {
    if (queue_.empty()) return;
    int64_t now = nowNanos();
    const int64_t first = queue_.begin()->first.first;
    trace::markAt(now, "wake", first);
    if (first > now) {
        const bool precise = queue_.begin()->second.precise;
        if (first - now > (precise ? spinLead : sleepWindow)) return arm();
        if (precise) {
            while ((now = nowNanos()) < first) spinPause();
            if (now - first > spinPreempted) spinResumes_ = now + spinBackOff;
        } else {
            const int64_t rest = first - now;
            timespec sleep{static_cast<time_t>(rest / 1'000'000'000), static_cast<long>(rest % 1'000'000'000)};
            clock_nanosleep(CLOCK_MONOTONIC, 0, &sleep, nullptr);
            now = nowNanos();
        }
    }
    // Run everything due, in due order.
    while (!queue_.empty() && queue_.begin()->first.first <= now) {
        auto node = queue_.extract(queue_.begin());
        runningDue_ = node.mapped().origin;
        runningBegan_ = nowNanos();
        trace::markAt(runningBegan_, "run", node.key().first, runningDue_);
        node.mapped().action();
        trace::mark("done", node.key().first);
        if (node.mapped().precise && afterTimed_) afterTimed_();
    }
    runningDue_ = -1;
    arm();
}

}  // namespace qtplatform
