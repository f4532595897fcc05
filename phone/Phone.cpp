/*
 * Plays the phone's part: touches go to the recognizer with their time, and the gestures it yields
 * are drained at once and applied to the feed. Changes to the feed queue a state line for the
 * caller to collect. Page dragging, settling and the scrub preview are kept beside the feed, which
 * changes only when the finger's gesture is completed.
 */
#include "Phone.h"

#include <algorithm>
#include <cmath>

namespace phone {

// Queues the starting state, so the first line is there before any touch.
Phone::Phone(Screen screen, double now) : screen_(screen), recognizer_(screen), feed_(now) { report(now); }

void Phone::press(Point p, double t) {
    // A touch stops a settling page where it was going (the state already says where).
    settle_.reset();
    // Scrubbing is measured from the position at the press, even though the episode may play on
    // meanwhile.
    pressPosition_ = feed_.at(t).position;
    recognizer_.press(p, t);
    for (const Gesture& g : recognizer_.take()) apply(g, t);
}

void Phone::move(Point p, double t) {
    recognizer_.advance(t);
    recognizer_.move(p, t);
    for (const Gesture& g : recognizer_.take()) apply(g, t);
}

void Phone::release(Point p, double t) {
    recognizer_.release(p, t);
    for (const Gesture& g : recognizer_.take()) apply(g, t);
}

void Phone::wheel(double t) {
    recognizer_.wheel(t);
    for (const Gesture& g : recognizer_.take()) apply(g, t);
}

void Phone::advance(double t) {
    recognizer_.advance(t);
    for (const Gesture& g : recognizer_.take()) apply(g, t);
}

std::vector<std::string> Phone::takeLines() {
    std::vector<std::string> lines;
    lines.swap(lines_);
    return lines;
}

double Phone::scroll(double now) const {
    // A finger on the page wins over a settling page, and that over the resting episode. Halfway
    // through a settle from 3.4 to 4 the easing gives 0.96875, so the page stands at about 3.98.
    if (dragScroll_) return *dragScroll_;
    const double episode = feed_.at(now).episode;
    if (!settle_) return episode;
    const double p = std::clamp((now - settle_->start) / settle_->duration, 0.0, 1.0);
    if (p >= 1) return episode;
    const double eased = 1 - std::pow(1 - p, 5);  // ViewPager's quintic ease-out
    return settle_->from + (settle_->to - settle_->from) * eased;
}

void Phone::apply(const Gesture& g, double t) {
    using Kind = Gesture::Kind;
    const State now = feed_.at(t);
    switch (g.kind) {
        case Kind::tap:
            if (g.region == Region::video) {
                feed_.setPlaying(!now.playing, t);
                toggledAt_ = t;
                report(t);
            } else if (g.region == Region::clean) {
                feed_.setClear(!now.clear);
                report(t);
            }
            break;
        case Kind::holdStart:
            feed_.setSpeed(2, t);
            report(t);
            break;
        case Kind::holdEnd:
            feed_.setSpeed(1, t);
            report(t);
            break;
        case Kind::pageFollow: {
            // The first and last episodes have nothing beyond them: the page stops at the edge.
            const double s = now.episode - g.amount / screen_.height;
            // At most one page either way, then within the list. On a screen 800 high, episode 5
            // with an amount of -200 stands at 5.25.
            dragScroll_ = std::clamp(std::clamp(s, now.episode - 1.0, now.episode + 1.0), 1.0,
                                     static_cast<double>(Feed::episodeCount));
            break;
        }
        case Kind::pageRelease: {
            const double from = dragScroll_.value_or(now.episode);
            dragScroll_.reset();
            const int target = std::clamp(now.episode + g.turn, 1, Feed::episodeCount);
            // A page that falls back to its own episode keeps playing from where it is and queues
            // no line.
            if (target != now.episode) {
                feed_.show(target, t);
                report(t);
            }
            // ViewPager's settle: quicker after a faster fling, never longer than its maximum.
            const double distance = std::abs(target - from) * screen_.height;
            const double speed = std::abs(g.amount);
            // On a screen 800 high with 400 left to go, a speed of 4000 gives 0.6 s and no speed
            // gives 0.15 s, before the cap.
            double duration =
                speed > 0 ? 4 * (screen_.height / 2 + distance / 2) / speed : (distance / screen_.height + 1) * 0.1;
            duration = std::min(duration, android::maxSettleDuration);
            if (distance > 0) settle_ = Settle{from, static_cast<double>(target), t, duration};
            break;
        }
        case Kind::scrubFollow:
            // Guards the division below. A quarter of the bar's length moves the preview by 9.5 s.
            if (screen_.barLength() > 0)
                preview_ = std::clamp(pressPosition_ + g.amount / screen_.barLength() * Feed::episodeSecs, 0.0,
                                      Feed::episodeSecs);
            break;
        case Kind::scrubRelease:
            // Compared with the position now, not at the press. Less than half of the hundredth
            // shown in a state line is no seek.
            if (preview_ && std::abs(*preview_ - now.position) >= 0.005) {
                feed_.seekTo(*preview_, t);
                report(t);
            }
            preview_.reset();
            break;
        case Kind::scrubCancel: preview_.reset(); break;
        case Kind::wheel: hintUntil_ = t + hintSeconds; break;
    }
}

void Phone::report(double t) { lines_.push_back(toJson(feed_.at(t))); }

}  // namespace phone
