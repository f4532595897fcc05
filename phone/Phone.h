// The short-drama app behind the glass: gestures from the recognizer act on the
// feed, each change of state becomes one JSON line, and the view reads how far
// the pager has scrolled, the scrub preview and the hints from here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Feed.h"
#include "Touch.h"

namespace phone {

class Phone {
public:
    /// Starts on episode 1, playing; the first line states it.
    Phone(Screen screen, double now);

    void press(Point p, double t);
    void move(Point p, double t);
    void release(Point p, double t);
    void wheel(double t);
    /// Runs the timers that came due by t.
    void advance(double t);
    /// When advance must next be called, while a timer waits.
    std::optional<double> deadline() const { return recognizer_.deadline(); }

    /// The state lines since the last call, oldest first.
    std::vector<std::string> takeLines();

    // What the view paints.
    const Screen& screen() const { return screen_; }
    State state(double now) const { return feed_.at(now); }
    /// The pager's place in episodes: 3 shows episode 3; 3.25 is a quarter of the way to episode 4.
    double scroll(double now) const;
    /// Where a drag on the bar would land, while it goes on.
    std::optional<double> scrubPreview() const { return preview_; }
    /// Whether the "the wheel does not turn pages" hint shows.
    bool wheelHint(double now) const { return now < hintUntil_; }
    /// When play was last toggled, for the centre icon's fade.
    double toggledAt() const { return toggledAt_; }

    static constexpr double hintSeconds = 1.5;

private:
    void apply(const Gesture& g, double t);
    void report(double t);

    Screen screen_;
    Recognizer recognizer_;
    Feed feed_;
    std::vector<std::string> lines_;

    std::optional<double> dragScroll_;  // while the page follows the finger
    struct Settle {
        double from, to, start, duration;
    };
    std::optional<Settle> settle_;  // the page easing to its place after a release
    double pressPosition_ = 0;      // the position when the finger went down: a scrub counts from it
    std::optional<double> preview_;
    double hintUntil_ = -1;
    double toggledAt_ = -10;
};

}  // namespace phone
