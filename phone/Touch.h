// One finger on the screen becomes gestures by Android's published touch rules,
// with 1 window pixel counted as 1 dp. Plain C++ on a clock the caller gives
// (seconds), so the rules are tested on virtual time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Screen.h"

namespace phone {

/// Android's numbers (ViewConfiguration, ViewPager, VelocityTracker).
namespace android {
inline constexpr double touchSlop = 8;              // dp
inline constexpr double pagingTouchSlop = 16;       // dp, the pager takes a drag only past it
inline constexpr double longPressTimeout = 0.4;     // s
inline constexpr double minFlingVelocity = 400;     // dp/s, ViewPager
inline constexpr double minFlingDistance = 25;      // dp, ViewPager
inline constexpr double pageTurnFraction = 0.6;     // of a page dragged, without a fling, ViewPager
inline constexpr double velocityHorizon = 0.1;      // s of samples the velocity is fitted over
inline constexpr double assumeStoppedAfter = 0.04;  // s without an event: the pointer stopped, earlier samples go
inline constexpr double maxSettleDuration = 0.6;    // s, ViewPager
}  // namespace android

struct Gesture {
    enum class Kind {
        tap,           // up inside the slop before the long-press timeout, on `region`
        holdStart,     // a long press on the video
        holdEnd,       // its finger lifted (or the touch was cancelled)
        pageFollow,    // the page follows the finger: `amount` dp from where the pager took it, + downwards
        pageRelease,   // the finger let go of the page: `turn` +1 next, −1 previous, 0 back; `amount` dp/s
        scrubFollow,   // a drag on the bar: `amount` dp along it since the touch went down
        scrubRelease,  // the drag on the bar ended at `amount` dp
        scrubCancel,   // the drag on the bar was taken away: nothing moves
        wheel,         // a scroll event, which a vertical pager ignores
    };
    Kind kind;
    Region region = Region::video;
    double amount = 0;
    int turn = 0;
};

/// "tap video", "hold start", "page -42", "release +1", "scrub 41.7", "wheel" …, for test tables.
std::string describe(const Gesture& gesture);

class Recognizer {
public:
    explicit Recognizer(Screen screen = {}) : screen_(screen) {}
    void setScreen(Screen screen) { screen_ = screen; }

    // A point outside the screen counts as its nearest edge.
    void press(Point p, double t);
    void move(Point p, double t);
    void release(Point p, double t);
    /// The touch ends without a gesture of its own (the system took the pointer away).
    void cancel(double t);
    void wheel(double t);
    /// Runs what has come due by t (the long-press timeout).
    void advance(double t);
    /// When advance must next be called, while something waits.
    std::optional<double> deadline() const;
    bool touching() const { return mode_ != Mode::idle; }

    /// The gestures recognised since the last call, oldest first.
    std::vector<Gesture> take();

private:
    // unclaimed: past the touch slop (no tap, no long press) but taken by nothing yet.
    enum class Mode { idle, pending, held, unclaimed, paging, scrubbing, stray };
    struct Sample {
        double t, y;
    };
    void claim(Point p);
    void sample(Point p, double t);
    double velocity(double t) const;
    void push(Gesture g) { out_.push_back(g); }

    Screen screen_;
    Mode mode_ = Mode::idle;
    Region region_ = Region::video;
    Point down_, last_;
    double downTime_ = 0;
    double dragFrom_ = 0;  // the y the page follows from: the down point moved by the paging slop
    std::vector<Sample> samples_;
    std::vector<Gesture> out_;
};

}  // namespace phone
