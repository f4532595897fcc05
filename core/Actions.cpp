#include "Actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Calibration.h"
#include "Context.h"
#include "Mirror.h"
#include "Settings.h"
#include "TouchPoints.h"

namespace zembrin {

using platform::FingerEvent;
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

/// Where the cursor is; (0, 0) when the desktop cannot say.
Point cursorPosition() { return os().events.cursorPosition().value_or(Point{0, 0}); }

/// Every synthetic press or drag is preceded by a warp, so the pointer is where the event says.
void pressAt(FingerEvent type, Point p) {
    os().events.warpCursor(p);
    os().events.postFinger(type, p);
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
    double direction = 0;
    platform::ProcessId mirror = 0;
    int32_t delta = 0;    // scroll: pixels per event
    bool parked = false;  // scroll: the cursor was parked on the picture
    Point from, to;       // drag: where the finger lands and where it lifts
    Point at;             // drag: where the finger is
    int64_t counter = 0;
};

struct Actions::SeekRun {
    AppProfile profile;
    double direction = 0;
    Rect picture;
    platform::ProcessId mirror = 0;
    Point start;
    double dx = 0;
    int64_t counter = 0;
};

Actions& Actions::shared() { return Context::current().service<Actions>(); }

bool Actions::busy() const {
    return swiping || seeking || holding || finger_ || !waiting_.empty() || home_.has_value();
}

void Actions::after(double seconds, std::function<void()> action) {
    std::weak_ptr<Actions> self = Context::current().weak<Actions>();
    os().loop.after(seconds, [self, action = std::move(action)] {
        if (self.lock()) action();
    });
}

// ---------------------------------------------------------------- the finger
//
// A click asked at 0.02 s while another click has the finger:
//   0 down ─ 0.05 up, the waiting click's down ─ 0.10 up ─ 0.15 cursor home.
// A swipe or click asked during a press-and-hold first ends the hold (slide,
// rest, lift), then runs.

bool Actions::take(Gesture gesture, std::function<void()> start) {
    if (!finger_) {
        finger_ = gesture;
        start();
        return true;
    }
    if (waiting_.size() >= maxWaiting) return false;
    waiting_.push_back({gesture, std::move(start)});
    return true;
}

void Actions::press(Point p) {
    if (homeWork_) homeWork_->cancel();
    homeWork_.reset();
    if (!home_) home_ = cursorPosition();
    pressAt(FingerEvent::down, p);
}

void Actions::free(double homeAfter) {
    finger_.reset();
    if (!waiting_.empty()) {
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        finger_ = next.gesture;
        next.start();
        return;
    }
    comeHome(homeAfter);
}

void Actions::comeHome(double seconds) {
    if (!home_ || finger_ || parkedScrolls_ > 0) return;
    if (homeWork_) homeWork_->cancel();
    std::weak_ptr<Actions> self = Context::current().weak<Actions>();
    homeWork_ = std::make_shared<platform::CancellableWork>([self] {
        auto actions = self.lock();
        if (!actions || !actions->home_) return;
        os().events.warpCursor(*actions->home_);
        actions->home_.reset();
        actions->homeWork_.reset();
    });
    if (seconds <= 0) {
        auto work = homeWork_;
        work->perform();
        return;
    }
    os().loop.after(seconds, homeWork_);
}

// ----------------------------------------------------------------- click
// down at 0, up at 0.05 s, cursor home at 0.10 s.

void Actions::click(Point fraction) {
    if (!target()) return;
    if (holding) holdEnd();  // the hold lifts first; the click waits for that
    take(Gesture::click, [this, fraction] {
        auto mirror = target();
        if (!mirror) return free(0);
        const Point p = Touch::at(mirror->picture, fraction);
        press(p);
        after(0.05, [this, p] {
            os().events.postFinger(FingerEvent::up, p);
            free(0.05);
        });
    });
}

void Actions::clickPlay() { click(Calibration::profile().playPoint); }

void Actions::clickClean() { click(Calibration::profile().cleanPoint); }

// ----------------------------------------------------------------- swipe
// scroll (built-in timing): 20 scroll events 15 ms apart (0 … 0.285 s), the
// cursor back and the engine free at 0.335 s. It needs no finger.
// drag: finger down at 0 on the swipe's start; 20 moves 15 ms apart (0.015 …
// 0.300 s) evenly to the end, the last one with the lift; the cursor back and
// the engine free at 0.350 s.
// Either way the next swipe may start at 0.45 s. Once the mirroring window is
// gone the rest posts nothing, but a finger that is down is lifted.

void Actions::swipe(double direction) {
    const double now = os().loop.uptime();
    if (swiping) return;
    const AppProfile& profile = Calibration::profile();
    if (now - lastSwipe < profile.cooldown) return;
    auto mirror = target();
    if (!mirror) return;

    auto run = std::make_shared<SwipeRun>();
    run->profile = profile;
    run->direction = direction;
    run->mirror = mirror->pid;
    const double before = lastSwipe;
    swiping = true;
    lastSwipe = now;
    if (profile.swipeStyle == SwipeStyle::scroll) {
        // Scroll events go to the window under the cursor: park it inside unless it already is (the
        // outermost point-wide border does not count as inside). A finger that is down is on the picture.
        const Point cursor = cursorPosition();
        if (!finger_ && !mirror->picture.insetBy(1, 1).contains(cursor)) {
            if (homeWork_) homeWork_->cancel();
            homeWork_.reset();
            if (!home_) home_ = cursor;
            run->parked = true;
            ++parkedScrolls_;
            os().events.warpCursor(Touch::scrollPark(mirror->picture));
        }
        run->delta = scrollDelta(run->profile.stepPixels * profile.nextDirection * direction);
        swipeStep(run);
        return;
    }
    if (holding) holdEnd();  // the hold lifts first; the swipe waits for that
    if (!take(Gesture::swipe, [this, run] { startDrag(run); })) {
        swiping = false;
        lastSwipe = before;
    }
}

void Actions::startDrag(const std::shared_ptr<SwipeRun>& run) {
    auto mirror = target();
    if (!mirror) {
        swiping = false;
        return free(0);
    }
    run->mirror = mirror->pid;
    const Touch::Path path = Touch::swipe(run->profile, mirror->picture, run->direction);
    run->from = path.from;
    run->to = path.to;
    run->at = run->from;
    press(run->from);
    after(run->profile.stepInterval, [this, run] { dragSwipeStep(run); });
}

void Actions::swipeStep(const std::shared_ptr<SwipeRun>& run) {
    ++run->counter;
    const bool gone = !Mirror::isRunning(run->mirror);
    if (!gone) os().events.postScroll(run->delta);
    if (!gone && run->counter < run->profile.steps) {
        after(run->profile.stepInterval, [this, run] { swipeStep(run); });
        return;
    }
    after(0.05, [this, run] { endSwipe(run); });
}

void Actions::dragSwipeStep(const std::shared_ptr<SwipeRun>& run) {
    ++run->counter;
    if (!Mirror::isRunning(run->mirror)) {
        os().events.postFinger(FingerEvent::up, run->at);
        free(0.05);
        after(0.05, [this, run] { endSwipe(run); });
        return;
    }
    const int64_t steps = std::max<int64_t>(run->profile.steps, 1);
    if (run->counter < steps) {
        const double k = static_cast<double>(run->counter) / static_cast<double>(steps);
        run->at = {run->from.x, run->from.y + k * (run->to.y - run->from.y)};
        pressAt(FingerEvent::move, run->at);
        after(run->profile.stepInterval, [this, run] { dragSwipeStep(run); });
        return;
    }
    // The last move and the lift leave together: a pause between them would read as a stop, not a fling.
    run->at = run->to;
    os().events.postLift(run->at);
    free(0.05);
    after(0.05, [this, run] { endSwipe(run); });
}

void Actions::endSwipe(const std::shared_ptr<SwipeRun>& run) {
    swiping = false;
    if (run->parked) {
        --parkedScrolls_;
        comeHome(0);
    }
}

// ------------------------------------------------------------------ seek
// down at 0; drags at 0.12, 0.15 … 0.27 s; up at 0.39 s; cursor home and the
// engine free at 0.44 s. A seek asked while another runs waits its turn; one
// asked while a seek already waits is refused, so a held ← behind a long
// gesture does not pile up stale seeks.

void Actions::seek(double direction) {
    if (!target()) return;
    for (const auto& w : waiting_)
        if (w.gesture == Gesture::seek) return;
    auto run = std::make_shared<SeekRun>();
    run->profile = Calibration::profile();
    run->direction = direction;
    if (!take(Gesture::seek, [this, run] { startSeek(run); })) return;
    ++seeks_;
    seeking = true;
}

void Actions::startSeek(const std::shared_ptr<SeekRun>& run) {
    auto mirror = target();
    if (!mirror) {
        endSeek();
        return free(0);
    }
    run->picture = mirror->picture;
    run->mirror = mirror->pid;
    run->dx = Touch::seekSpan(run->profile, run->picture) * run->direction;
    run->start = Touch::seek(run->profile, run->picture, run->direction).from;
    press(run->start);
    after(0.12, [this, run] { dragStep(run); });
}

void Actions::dragStep(const std::shared_ptr<SeekRun>& run) {
    if (!Mirror::isRunning(run->mirror)) {
        // The window went: lift the finger where it is and end as usual.
        Point at{static_cast<double>(run->counter) * run->dx / seekDragSteps + run->start.x, run->start.y};
        os().events.postFinger(FingerEvent::up, inside(run->picture, at));
        free(0.05);
        after(0.05, [this] { endSeek(); });
        return;
    }
    ++run->counter;
    Point p = inside(run->picture,
                     {static_cast<double>(run->counter) * run->dx / seekDragSteps + run->start.x, run->start.y});
    pressAt(FingerEvent::move, p);
    if (run->counter < seekDragSteps) {
        after(0.03, [this, run] { dragStep(run); });
        return;
    }
    after(0.12, [this, p] {
        os().events.postFinger(FingerEvent::up, p);
        free(0.05);
        after(0.05, [this] { endSeek(); });
    });
}

void Actions::endSeek() { seeking = --seeks_ > 0; }

// ------------------------------------------------------------------ hold
// down at the hold point when it gets the finger; at the end the finger
// slides sideways, rests, then lifts: a lift where it pressed, before the
// phone's long press, would be a tap on the video (play/pause).

void Actions::holdStart() {
    if (holding) return;
    if (!target()) return;
    holding = true;
    if (!take(Gesture::hold, [this] { startHold(); })) holding = false;
}

void Actions::startHold() {
    auto mirror = target();
    if (!mirror) {
        holding = false;
        return free(0);
    }
    press(Touch::at(mirror->picture, Calibration::profile().holdPoint));
}

void Actions::holdEnd() {
    if (!holding) return;
    holding = false;
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
        if (it->gesture == Gesture::hold) {  // it never pressed: nothing to lift
            waiting_.erase(it);
            return;
        }
    // Lift where the cursor is now: the user may have moved the mouse meanwhile.
    const Point at = cursorPosition();
    auto mirror = target();
    if (!mirror) {
        os().events.postFinger(FingerEvent::up, at);
        return free(0);
    }
    const Rect& picture = mirror->picture;
    const double slide = holdSlide * picture.height() * (at.x < picture.midX() ? 1 : -1);
    const Point off = inside(picture, {at.x + slide, at.y});
    pressAt(FingerEvent::move, off);
    after(holdRest, [this, off] {
        os().events.postFinger(FingerEvent::up, off);
        free(0);
    });
}

}  // namespace zembrin
