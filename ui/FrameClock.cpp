#include "FrameClock.h"

#include <QPointer>

#include "GuiThread.h"

namespace zembrin::ui {

FrameClock::FrameClock(Now now) : now_(std::move(now)) {
    clock_.start();
    if (!now_) now_ = [this] { return clock_.elapsed(); };
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(frameMs);
    connect(&timer_, &QTimer::timeout, this, &FrameClock::tick);
    install();
}

FrameClock::~FrameClock() { uninstall(); }

void FrameClock::stepPosted() {
    // Only while something animates: a gesture with the console at rest wakes nothing here.
    if (!running_.load(std::memory_order_relaxed)) return;
    if (stepQueued_.exchange(true)) return;
    // Through onGui, so that after a post it comes with the rest of the step's held work.
    onGui([clock = QPointer<FrameClock>(this)] {
        if (!clock) return;
        clock->stepQueued_ = false;
        clock->onStep();
    });
}

void FrameClock::onStep() {
    lastStep_ = now_();
    if (running_.load(std::memory_order_relaxed)) advance();
}

void FrameClock::tick() {
    if (lastStep_ >= 0 && now_() - lastStep_ < stepsKeepFramesMs) return;
    advance();
}

qint64 FrameClock::elapsed() const { return now_() - startedAt_; }

void FrameClock::start() {
    startedAt_ = now_();
    QAnimationDriver::start();
    timer_.start();
    running_ = true;
}

void FrameClock::stop() {
    running_ = false;
    timer_.stop();
    QAnimationDriver::stop();
}

}  // namespace zembrin::ui
