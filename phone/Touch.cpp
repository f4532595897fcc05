#include "Touch.h"

#include <cmath>
#include <cstdio>

namespace phone {

std::string describe(const Gesture& g) {
    static const char* regions[] = {"video", "bar", "clean"};
    char text[64];
    switch (g.kind) {
        case Gesture::Kind::tap: std::snprintf(text, sizeof text, "tap %s", regions[static_cast<int>(g.region)]); break;
        case Gesture::Kind::holdStart: return "hold start";
        case Gesture::Kind::holdEnd: return "hold end";
        case Gesture::Kind::pageFollow: std::snprintf(text, sizeof text, "page %.0f", g.amount); break;
        case Gesture::Kind::pageRelease: std::snprintf(text, sizeof text, "release %+d", g.turn); break;
        case Gesture::Kind::scrubFollow: std::snprintf(text, sizeof text, "scrub %.1f", g.amount); break;
        case Gesture::Kind::scrubRelease: std::snprintf(text, sizeof text, "scrubbed %.1f", g.amount); break;
        case Gesture::Kind::scrubCancel: return "scrub cancelled";
        case Gesture::Kind::wheel: return "wheel";
    }
    return text;
}

void Recognizer::press(Point p, double t) {
    if (mode_ != Mode::idle) cancel(t);  // a second press without a release: start afresh
    p = screen_.clamp(p);
    mode_ = Mode::pending;
    region_ = screen_.regionAt(p);
    down_ = p;
    downTime_ = t;
    samples_.clear();
    sample(p, t);
}

void Recognizer::move(Point p, double t) {
    if (mode_ == Mode::idle) return;
    p = screen_.clamp(p);
    sample(p, t);
    const double dx = p.x - down_.x;
    switch (mode_) {
        case Mode::pending:
            if (std::hypot(dx, p.y - down_.y) <= android::touchSlop) return;
            mode_ = Mode::unclaimed;  // no tap and no long press any more
            claim(p);
            return;
        case Mode::unclaimed: claim(p); return;
        case Mode::paging: push({Gesture::Kind::pageFollow, region_, p.y - dragFrom_}); return;
        case Mode::scrubbing: push({Gesture::Kind::scrubFollow, region_, dx}); return;
        default: return;  // a long press keeps the finger until it lifts
    }
}

void Recognizer::claim(Point p) {
    const double dx = p.x - down_.x, dy = p.y - down_.y;
    if (std::abs(dy) > android::pagingTouchSlop && std::abs(dy) * 0.5 > std::abs(dx)) {
        // ViewPager intercepts a drag twice as steep as it is wide, past its own slop, and scrolls from the
        // slop's edge rather than from the down point.
        mode_ = Mode::paging;
        dragFrom_ = down_.y + (dy > 0 ? android::pagingTouchSlop : -android::pagingTouchSlop);
        push({Gesture::Kind::pageFollow, region_, p.y - dragFrom_});
    } else if (region_ == Region::bar && std::abs(dx) >= std::abs(dy)) {
        // The bar takes a mostly horizontal drag at the touch slop, before the pager's slop is reached.
        mode_ = Mode::scrubbing;
        push({Gesture::Kind::scrubFollow, region_, dx});
    } else if (std::abs(dx) > android::pagingTouchSlop) {
        mode_ = Mode::stray;  // ViewPager gives up on a touch that went this far across
    }
}

void Recognizer::release(Point p, double t) {
    if (mode_ == Mode::idle) return;
    advance(t);  // a timeout that came due before the lift counts first
    p = screen_.clamp(p);
    if (p.x != last_.x || p.y != last_.y) move(p, t);  // the lift comes where the finger is
    const double dx = p.x - down_.x, dy = p.y - down_.y;
    switch (mode_) {
        case Mode::pending:
            // Moving out of the slop always leaves pending, so this is a tap at the down point.
            push({Gesture::Kind::tap, region_});
            break;
        case Mode::held: push({Gesture::Kind::holdEnd, region_}); break;
        case Mode::paging: {
            // ViewPager's determineTargetPage: a fling past the fling distance turns one page the way it goes
            // (against the drag it settles back); otherwise the page turns when dragged past 0.6 of it.
            const double v = velocity(t);
            const double offset = p.y - dragFrom_;
            int turn = 0;
            if (std::abs(dy) > android::minFlingDistance && std::abs(v) >= android::minFlingVelocity) {
                if ((v < 0) == (dy < 0)) turn = dy < 0 ? 1 : -1;
            } else if (std::abs(offset) > android::pageTurnFraction * screen_.height) {
                turn = offset < 0 ? 1 : -1;
            }
            push({Gesture::Kind::pageRelease, region_, v, turn});
            break;
        }
        case Mode::scrubbing: push({Gesture::Kind::scrubRelease, region_, dx}); break;
        default: break;
    }
    mode_ = Mode::idle;
}

void Recognizer::cancel(double) {
    switch (mode_) {
        case Mode::held: push({Gesture::Kind::holdEnd, region_}); break;
        case Mode::paging: push({Gesture::Kind::pageRelease, region_, 0, 0}); break;
        case Mode::scrubbing: push({Gesture::Kind::scrubCancel, region_}); break;
        default: break;
    }
    mode_ = Mode::idle;
}

void Recognizer::wheel(double) { push({Gesture::Kind::wheel}); }

void Recognizer::advance(double t) {
    if (auto due = deadline(); due && t >= *due) {
        mode_ = Mode::held;
        push({Gesture::Kind::holdStart, region_});
    }
}

std::optional<double> Recognizer::deadline() const {
    // Only the video answers a long press; the bar and the control wait for a drag or a tap.
    if (mode_ == Mode::pending && region_ == Region::video) return downTime_ + android::longPressTimeout;
    return std::nullopt;
}

std::vector<Gesture> Recognizer::take() {
    std::vector<Gesture> gestures;
    gestures.swap(out_);
    return gestures;
}

namespace {

/// VelocityTracker's "assume the pointer stopped", on whole nanoseconds as Android's event times are.
bool stoppedBetween(double earlier, double later) {
    return std::llround((later - earlier) * 1e9) > std::llround(android::assumeStoppedAfter * 1e9);
}

}  // namespace

void Recognizer::sample(Point p, double t) {
    last_ = p;
    // A pause between two events means the finger stopped: what it did before says nothing of its speed now.
    if (!samples_.empty() && stoppedBetween(samples_.back().t, t)) samples_.clear();
    samples_.push_back({t, p.y});
    // Keep what the fit can use: the horizon back from the newest sample.
    while (samples_.size() > 2 && samples_.front().t < t - android::velocityHorizon) samples_.erase(samples_.begin());
}

double Recognizer::velocity(double t) const {
    // VelocityTracker: a finger that rested before lifting has stopped.
    if (samples_.empty() || stoppedBetween(samples_.back().t, t)) return 0;
    const double newest = samples_.back().t;
    double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (const Sample& s : samples_) {
        if (s.t < newest - android::velocityHorizon) continue;
        const double u = s.t - newest;
        n += 1, st += u, sy += s.y, stt += u * u, sty += u * s.y;
    }
    // A least-squares line through the recent samples; its slope is the speed. Samples that came in one
    // bunch (the same time, or within a microsecond) have no slope: Android's solver gives up on them too.
    const double d = n * stt - st * st;  // n² × the variance of the times
    if (n < 2 || d <= n * n * 1e-12) return 0;
    return (n * sty - st * sy) / d;
}

}  // namespace phone
