// The gesture engine: turns a command into a short, timed sequence of synthetic
// mouse and scroll events at fractions of the mirroring window.
//
// On the phone the left button is one finger, so the finger's gestures (click,
// seek, press-and-hold, drag swipe) take turns: one has the finger from its
// press to its lift, and one asked for meanwhile waits and starts as soon as
// the finger is up, in the order asked. The posted stream is always down,
// moves, up. The cursor is saved when the first of a run of gestures presses
// and comes home after the last.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Platform.h"

namespace zembrin {

class Actions {
public:
    static Actions& shared();

    bool swiping = false;  // a swipe runs or waits for the finger
    double lastSwipe = 0;  // uptime of the last swipe's start
    bool holding = false;  // a press-and-hold is down, or waits for the finger
    bool seeking = false;  // a seek runs or waits for the finger

    static constexpr int seekDragSteps = 6;
    /// How many gestures may wait for the finger; one more is dropped whole.
    static constexpr std::size_t maxWaiting = 3;
    /// How far a hold's finger slides sideways before it lifts, of the picture's height: past Android's
    /// touch slop (8 dp) and short of a pager's paging slop (16 dp) on phones 730–900 dp high, so the
    /// lift is never a tap and never a page turn.
    static constexpr double holdSlide = 0.015;
    /// How long the slid finger rests before it lifts: past the 40 ms after which Android's velocity
    /// tracker reads a stop, so the slide is no fling either.
    static constexpr double holdRest = 0.05;

    /// Whether a gesture runs or waits, or the cursor has yet to come home.
    bool busy() const;

    /// Next (+1) or previous (−1) episode: a scroll burst or a touch fling, as the profile says.
    void swipe(double direction);
    /// Drag along the progress bar, back (−1) or forward (+1).
    void seek(double direction);
    /// Presses and keeps the finger down at the profile's hold point.
    void holdStart();
    /// Lifts the held finger (slid off its spot first) and puts the cursor back.
    void holdEnd();
    /// Clicks the profile's play point.
    void clickPlay();
    /// Clicks the profile's clear-screen point.
    void clickClean();

private:
    enum class Gesture { click, seek, hold, swipe };
    struct Waiting {
        Gesture gesture;
        std::function<void()> start;
    };
    struct SwipeRun;
    struct SeekRun;

    void click(platform::Point fraction);
    /// Queues a later step of a gesture; it always runs (while the engine exists).
    void after(double seconds, std::function<void()> action);
    /// Gives the finger to `start` now, or queues it; false when too many wait (nothing happens then).
    bool take(Gesture gesture, std::function<void()> start);
    /// Puts the finger down at p, saving the cursor first if no gesture has it saved.
    void press(platform::Point p);
    /// The finger is up: the next waiting gesture starts, else the cursor comes home after `homeAfter`.
    void free(double homeAfter);
    /// Brings the cursor home once nothing needs it, after `seconds` (0: at once).
    void comeHome(double seconds);
    void startDrag(const std::shared_ptr<SwipeRun>& run);
    void swipeStep(const std::shared_ptr<SwipeRun>& run);
    void dragSwipeStep(const std::shared_ptr<SwipeRun>& run);
    void endSwipe(const std::shared_ptr<SwipeRun>& run);
    void startSeek(const std::shared_ptr<SeekRun>& run);
    void dragStep(const std::shared_ptr<SeekRun>& run);
    void endSeek();
    void startHold();

    std::optional<Gesture> finger_;  // the gesture that has the finger, from its press to its lift
    std::deque<Waiting> waiting_;
    int seeks_ = 0;                        // seeks running or waiting
    int parkedScrolls_ = 0;                // scroll swipes that parked the cursor on the picture
    std::optional<platform::Point> home_;  // where the cursor was before this run of gestures
    std::shared_ptr<platform::CancellableWork> homeWork_;
};

}  // namespace zembrin
