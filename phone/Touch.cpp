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
    const double dx = p.x - down_.x, dy = p.y - down_.y;
    switch (mode_) {
        case Mode::pending:
            if (std::hypot(dx, dy) <= android::touchSlop) return;
            // Past the slop: the pager takes a mostly vertical drag anywhere; the bar a mostly horizontal one.
            if (std::abs(dy) > std::abs(dx)) {
                mode_ = Mode::paging;
                dragFrom_ = p.y;
                push({Gesture::Kind::pageFollow, region_, 0});
            } else if (region_ == Region::bar) {
                mode_ = Mode::scrubbing;
                push({Gesture::Kind::scrubFollow, region_, dx});
            } else {
                mode_ = Mode::stray;  // neither a tap nor a drag anything follows
            }
            return;
        case Mode::paging: push({Gesture::Kind::pageFollow, region_, p.y - dragFrom_}); return;
        case Mode::scrubbing: push({Gesture::Kind::scrubFollow, region_, dx}); return;
        default: return;  // a long press keeps the finger until it lifts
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
            // ViewPager: a fling past the fling distance turns one page the way it goes (against the drag it
            // settles back); otherwise the page turns when dragged past half of it.
            const double v = velocity(t);
            const double offset = p.y - dragFrom_;
            int turn = 0;
            if (std::abs(dy) > android::minFlingDistance && std::abs(v) >= android::minFlingVelocity) {
                if ((v < 0) == (dy < 0)) turn = dy < 0 ? 1 : -1;
            } else if (std::abs(offset) > screen_.height / 2) {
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

void Recognizer::sample(Point p, double t) {
    last_ = p;
    samples_.push_back({t, p.y});
    // Keep what the fit can use: the horizon back from the newest sample.
    while (samples_.size() > 2 && samples_.front().t < t - android::velocityHorizon) samples_.erase(samples_.begin());
}

double Recognizer::velocity(double t) const {
    // VelocityTracker: a finger that rested before lifting has stopped.
    if (samples_.empty() || t - samples_.back().t > android::assumeStoppedAfter) return 0;
    const double newest = samples_.back().t;
    double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (const Sample& s : samples_) {
        if (s.t < newest - android::velocityHorizon) continue;
        const double u = s.t - newest;
        n += 1, st += u, sy += s.y, stt += u * u, sty += u * s.y;
    }
    // A least-squares line through the recent samples; its slope is the speed.
    const double d = n * stt - st * st;
    if (n < 2 || d <= 0) return 0;
    return (n * sty - st * sy) / d;
}

}  // namespace phone
