#include "Actions.h"

#include <cmath>
#include <limits>

#include "Context.h"
#include "Mirror.h"
#include "Settings.h"

namespace zembrin {

using platform::MouseType;
using platform::Point;
using platform::Rect;

namespace {

Point profilePoint(const Rect& frame, Point fraction) {
    return {frame.minX() + fraction.x * frame.width(), frame.minY() + fraction.y * frame.height()};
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
    int32_t delta = 0;
    int64_t counter = 0;
    std::optional<Point> saved;
};

struct Actions::SeekRun {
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
    auto frame = Mirror::frame();
    if (!frame) return;
    Point p = profilePoint(*frame, fraction);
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
// Built-in profile: 20 scroll events 15 ms apart (0 … 0.285 s), the cursor
// back and the engine free at 0.335 s; the next swipe may start at 0.45 s.

void Actions::swipe(double direction) {
    const double now = os().loop.uptime();
    if (swiping) return;
    const AppProfile& profile = Settings::shared().profile;
    if (now - lastSwipe < profile.cooldown) return;
    auto frame = Mirror::frame();
    if (!frame) return;

    auto run = std::make_shared<SwipeRun>();
    // Scroll events go to the window under the cursor: park it inside unless it
    // already is (the outermost point-wide border does not count as inside).
    Point cursor = cursorPosition();
    if (!frame->insetBy(1, 1).contains(cursor)) {
        run->saved = cursor;
        os().events.warpCursor({frame->midX(), frame->minY() + 0.55 * frame->height()});
    }
    swiping = true;
    lastSwipe = now;
    run->profile = profile;
    run->delta = scrollDelta(run->profile.stepPixels * run->profile.nextDirection * direction);
    swipeStep(run);
}

void Actions::swipeStep(const std::shared_ptr<SwipeRun>& run) {
    ++run->counter;
    os().events.postScrollEvent(run->delta);
    if (run->counter < run->profile.steps) {
        after(run->profile.stepInterval, [this, run] { swipeStep(run); });
        return;
    }
    after(0.05, [this, run] {
        if (run->saved) os().events.warpCursor(*run->saved);
        swiping = false;
    });
}

// ------------------------------------------------------------------ seek
// down at 0; drags at 0.12, 0.15 … 0.27 s; up at 0.39 s; cursor home and the
// engine free at 0.44 s.

void Actions::seek(double direction) {
    if (seeking) return;
    auto frame = Mirror::frame();
    if (!frame) return;
    seeking = true;
    const AppProfile profile = Settings::shared().profile;
    auto run = std::make_shared<SeekRun>();
    run->dx = (profile.barRight - profile.barLeft) * frame->width() * profile.seekSeconds / profile.episodeSecs;
    run->start = {frame->minX() + 0.5 * frame->width(), frame->minY() + profile.barY * frame->height()};
    run->saved = cursorPosition();
    run->dx = run->dx * direction;
    pressAt(MouseType::leftDown, run->start);
    after(0.12, [this, run] { dragStep(run); });
}

void Actions::dragStep(const std::shared_ptr<SeekRun>& run) {
    ++run->counter;
    Point p{static_cast<double>(run->counter) * run->dx / seekDragSteps + run->start.x, run->start.y};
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
    auto frame = Mirror::frame();
    if (!frame) return;
    Point p = profilePoint(*frame, Settings::shared().profile.holdPoint);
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
