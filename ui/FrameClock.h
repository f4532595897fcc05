// The GUI thread's animation clock. Qt advances animations on its own 16 ms
// timer. While a gesture plays, this clock advances them when it hears of each
// of the gesture's steps instead, which after a post is holdAfterPostMs later
// (ui/GuiThread.h), so that a frame of the console (and the X server's drawing
// of it) falls in the quiet 15 ms gap between two steps rather than across
// one. On two processors a frame drawn across a step holds up that step on its
// way to the window; one drawn at the very moment of the step competes with
// the mirroring program for the processor while it takes the step. Between
// gestures the timer runs as Qt's own does.
#pragma once

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <functional>

namespace zembrin::ui {

class FrameClock : public QAnimationDriver {
public:
    /// Milliseconds of a steady clock; the default is the process's own.
    using Now = std::function<qint64()>;
    /// On the GUI thread; installs itself as that thread's animation driver.
    explicit FrameClock(Now now = {});
    ~FrameClock() override;

    /// From any thread: a gesture's step has just been posted. Its frame is drawn when the GUI
    /// thread hears of it, with the rest of the logic's work held after the post.
    void stepPosted();
    /// The timer's firing: a frame, unless a step came lately (the steps keep the frames then).
    void tick();

    qint64 elapsed() const override;

    /// How long after a step the timer leaves the frames to the steps.
    static constexpr qint64 stepsKeepFramesMs = 40;
    static constexpr int frameMs = 16;

protected:
    void start() override;
    void stop() override;

private:
    void onStep();

    Now now_;
    QElapsedTimer clock_;
    qint64 startedAt_ = 0;
    qint64 lastStep_ = -1;
    QTimer timer_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stepQueued_{false};  // a step's notice is on its way to the GUI thread
};

}  // namespace zembrin::ui
