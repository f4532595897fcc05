// The gesture engine: turns a command into a short, timed sequence of synthetic
// mouse and scroll events at fractions of the mirroring window.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/Platform.h"

namespace zembrin {

class Actions {
public:
    static Actions& shared();

    bool swiping = false;
    double lastSwipe = 0;  // uptime of the last swipe's start
    bool holding = false;
    std::optional<platform::Point> holdRestore;
    bool seeking = false;

    static constexpr int seekDragSteps = 6;

    /// Whether a gesture is running or waiting, or the cursor has yet to come home.
    bool busy() const { return swiping || seeking || holding; }

    /// Next (+1) or previous (−1) episode: a scroll burst or a touch fling, as the profile says.
    void swipe(double direction);
    /// Drag along the progress bar, back (−1) or forward (+1).
    void seek(double direction);
    /// Presses and keeps the left button down at the profile's hold point.
    void holdStart();
    /// Releases the held button where the cursor is and puts the cursor back.
    void holdEnd();
    /// Clicks the profile's play point.
    void clickPlay();
    /// Clicks the profile's clear-screen point.
    void clickClean();

private:
    struct SwipeRun;
    struct SeekRun;

    void click(platform::Point fraction);
    /// Queues a later step of a gesture; it always runs (while the engine exists).
    void after(double seconds, std::function<void()> action);
    void swipeStep(const std::shared_ptr<SwipeRun>& run);
    void dragSwipeStep(const std::shared_ptr<SwipeRun>& run);
    void endSwipe(const std::shared_ptr<SwipeRun>& run);
    void dragStep(const std::shared_ptr<SeekRun>& run);
};

}  // namespace zembrin
