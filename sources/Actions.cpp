#include "Actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Context.h"
#include "Mirror.h"
#include "Settings.h"
#include "TouchPoints.h"

namespace zembrin {

using platform::MouseType;
using platform::Point;
using platform::Rect;

namespace {

// Every touch point comes from Touch, which the touch-point overlay draws from too.
using Touch::inside;

/// The phone's picture and the copy of the mirroring app it belongs to, or nothing.
struct Target {
    Rect picture;
    platform::ProcessId pid = 0;
};
std::optional<Target> target() {
    auto mirror = Mirror::locate();
    if (!mirror) return std::nullopt;
    return Target{Mirror::picture(*mirror), mirror->pid};
}

/// Where the cursor is; (0, 0) when the probe event cannot be made.
Point cursorPosition() { return os().events.cursorPosition().value_or(Point{0, 0}); }

/// Every synthetic press or drag is preceded by a warp, so the pointer is where the event says.
void pressAt(MouseType type, Point p) {
    os().events.warpCursor(p);
    os().events.postMouseEvent(type, p);
}

/// Truncates toward zero into the signed 32-bit range; a delta beyond it is clamped, NaN gives 0.
int32_t scrollDelta(double pixels) {
    if (std::isnan(pixels)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::fmin(std::fmax(pixels, lo), hi)));
}

}  // namespace

struct Actions::SwipeRun {
    AppProfile profile;
    platform::ProcessId mirror = 0;
    int32_t delta = 0;  // scroll: pixels per event
    Point from, to;     // drag: where the finger lands and where it lifts
    Point at;           // drag: where the finger is
    int64_t counter = 0;
    std::optional<Point> saved;
};

struct Actions::SeekRun {
    Rect picture;
    platform::ProcessId mirror = 0;
    Point start;
    double dx = 0;
    int64_t counter = 0;
    Point saved;
};

Actions& Actions::shared() { return Context::current().service<Actions>(); }

void Actions::after(double seconds, std::function<void()> action) {
    std::weak_ptr<Actions> self = Context::current().weak<Actions>();
    os().loop.after(seconds, [self, action = std::move(action)] {
        if (self.lock()) action();
    });
}

// ----------------------------------------------------------------- click
// down at 0, up at 0.05 s, cursor home at 0.10 s.

void Actions::click(Point fraction) {
    auto mirror = target();
    if (!mirror) return;
    Point p = Touch::at(mirror->picture, fraction);
    Point saved = cursorPosition();
    pressAt(MouseType::leftDown, p);
    after(0.05, [this, p, saved] {
        os().events.postMouseEvent(MouseType::leftUp, p);
        after(0.05, [saved] { os().events.warpCursor(saved); });
    });
}

void Actions::clickPlay() { click(Settings::shared().profile.playPoint); }

void Actions::clickClean() { click(Settings::shared().profile.cleanPoint); }

// ----------------------------------------------------------------- swipe
// scroll (built-in timing): 20 scroll events 15 ms apart (0 … 0.285 s), the
// cursor back and the engine free at 0.335 s.
// drag: finger down at 0 on the swipe's start; 20 moves 15 ms apart (0.015 …
// 0.300 s) evenly to the end; finger up there at once; the cursor back and the
// engine free at 0.350 s.
// Either way the next swipe may start at 0.45 s. Once the mirroring window is
// gone the rest posts nothing, but a finger that is down is lifted.

void Actions::swipe(double direction) {
    const double now = os().loop.uptime();
    if (swiping) return;
    const AppProfile& profile = Settings::shared().profile;
    if (now - lastSwipe < profile.cooldown) return;
    auto mirror = target();
    if (!mirror) return;
    const Rect& picture = mirror->picture;

    auto run = std::make_shared<SwipeRun>();
    run->mirror = mirror->pid;
    Point cursor = cursorPosition();
    if (profile.swipeStyle == SwipeStyle::drag) {
        run->saved = cursor;
    } else if (!picture.insetBy(1, 1).contains(cursor)) {
        // Scroll events go to the window under the cursor: park it inside unless it
        // already is (the outermost point-wide border does not count as inside).
        run->saved = cursor;
        os().events.warpCursor(Touch::scrollPark(picture));
    }
    swiping = true;
    lastSwipe = now;
    run->profile = profile;
    const double sign = profile.nextDirection * direction;
    if (profile.swipeStyle == SwipeStyle::scroll) {
        run->delta = scrollDelta(run->profile.stepPixels * sign);
        swipeStep(run);
        return;
    }
    const Touch::Path path = Touch::swipe(profile, picture, direction);
    run->from = path.from;
    run->to = path.to;
    run->at = run->from;
    pressAt(MouseType::leftDown, run->from);
    after(profile.stepInterval, [this, run] { dragSwipeStep(run); });
}

void Actions::swipeStep(const std::shared_ptr<SwipeRun>& run) {
    ++run->counter;
    const bool gone = !Mirror::isRunning(run->mirror);
    if (!gone) os().events.postScrollEvent(run->delta);
    if (!gone && run->counter < run->profile.steps) {
        after(run->profile.stepInterval, [this, run] { swipeStep(run); });
        return;
    }
    after(0.05, [this, run] { endSwipe(run); });
}

void Actions::dragSwipeStep(const std::shared_ptr<SwipeRun>& run) {
    ++run->counter;
    if (!Mirror::isRunning(run->mirror)) {
        os().events.postMouseEvent(MouseType::leftUp, run->at);
        after(0.05, [this, run] { endSwipe(run); });
        return;
    }
    const int64_t steps = std::max<int64_t>(run->profile.steps, 1);
    const double k = static_cast<double>(run->counter) / static_cast<double>(steps);
    run->at = run->counter >= steps ? run->to : Point{run->from.x, run->from.y + k * (run->to.y - run->from.y)};
    pressAt(MouseType::leftDragged, run->at);
    if (run->counter < steps) {
        after(run->profile.stepInterval, [this, run] { dragSwipeStep(run); });
        return;
    }
    // Lifted right after the last move: a pause before the lift would read as a stop, not a fling.
    os().events.postMouseEvent(MouseType::leftUp, run->at);
    after(0.05, [this, run] { endSwipe(run); });
}

void Actions::endSwipe(const std::shared_ptr<SwipeRun>& run) {
    if (run->saved) os().events.warpCursor(*run->saved);
    swiping = false;
}

// ------------------------------------------------------------------ seek
// down at 0; drags at 0.12, 0.15 … 0.27 s; up at 0.39 s; cursor home and the
// engine free at 0.44 s.

void Actions::seek(double direction) {
    if (seeking) return;
    auto mirror = target();
    if (!mirror) return;
    seeking = true;
    const Rect& picture = mirror->picture;
    const AppProfile profile = Settings::shared().profile;
    auto run = std::make_shared<SeekRun>();
    run->picture = picture;
    run->mirror = mirror->pid;
    run->dx = Touch::seekSpan(profile, picture) * direction;
    run->start = Touch::seek(profile, picture, direction).from;
    run->saved = cursorPosition();
    pressAt(MouseType::leftDown, run->start);
    after(0.12, [this, run] { dragStep(run); });
}

void Actions::dragStep(const std::shared_ptr<SeekRun>& run) {
    if (!Mirror::isRunning(run->mirror)) {
        // The window went: lift the finger where it is and end as usual.
        Point at{static_cast<double>(run->counter) * run->dx / seekDragSteps + run->start.x, run->start.y};
        os().events.postMouseEvent(MouseType::leftUp, inside(run->picture, at));
        after(0.05, [this, run] {
            os().events.warpCursor(run->saved);
            seeking = false;
        });
        return;
    }
    ++run->counter;
    Point p = inside(run->picture,
                     {static_cast<double>(run->counter) * run->dx / seekDragSteps + run->start.x, run->start.y});
    pressAt(MouseType::leftDragged, p);
    if (run->counter < seekDragSteps) {
        after(0.03, [this, run] { dragStep(run); });
        return;
    }
    after(0.12, [this, run, p] {
        os().events.postMouseEvent(MouseType::leftUp, p);
        after(0.05, [this, run] {
            os().events.warpCursor(run->saved);
            seeking = false;
        });
    });
}

// ------------------------------------------------------------------ hold

void Actions::holdStart() {
    if (holding) return;
    auto mirror = target();
    if (!mirror) return;
    Point p = Touch::at(mirror->picture, Settings::shared().profile.holdPoint);
    holding = true;
    holdRestore = cursorPosition();
    pressAt(MouseType::leftDown, p);
}

void Actions::holdEnd() {
    if (!holding) return;
    holding = false;
    // Release where the cursor is now: the user may have moved the mouse meanwhile.
    os().events.postMouseEvent(MouseType::leftUp, cursorPosition());
    if (holdRestore) os().events.warpCursor(*holdRestore);
    holdRestore.reset();
}

}  // namespace zembrin
