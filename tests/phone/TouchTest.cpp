// The stand-in phone's touch rules, fed with event sequences on virtual time.
// The screen is 360 × 780 dp: the bar's line is at y 683.3 from x 14.4 to
// 331.2, the clear-screen control at (310.3, 711.4). The pager takes a drag
// 16 dp from the down point and turns, without a fling, past 0.6 of the page
// (468 dp): a finger must travel more than 484 dp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Touch.h"

namespace phone {
namespace {

struct Step {
    char what;  // d down, m move, u up, c cancel, w wheel, a advance the clock
    double t, x = 0, y = 0;
};
using Script = std::vector<Step>;

Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Moves from one point to another in steps of 10 ms, arriving at t1.
Script drag(double t0, double t1, Point from, Point to) {
    Script s;
    const int n = std::max(1, static_cast<int>((t1 - t0) / 0.01 + 0.5));
    for (int i = 1; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        s.push_back({'m', t0 + (t1 - t0) * f, from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    return s;
}

/// Feeds the script, advancing the clock before every step as a main loop would.
std::vector<Gesture> run(Recognizer& r, const Script& script) {
    std::vector<Gesture> all;
    for (const Step& s : script) {
        r.advance(s.t);
        switch (s.what) {
            case 'd': r.press({s.x, s.y}, s.t); break;
            case 'm': r.move({s.x, s.y}, s.t); break;
            case 'u': r.release({s.x, s.y}, s.t); break;
            case 'c': r.cancel(s.t); break;
            case 'w': r.wheel(s.t); break;
            default: break;
        }
        for (const Gesture& g : r.take()) all.push_back(g);
    }
    return all;
}

/// The decisive gestures, without the following of the finger.
std::vector<std::string> decisions(const std::vector<Gesture>& gestures) {
    std::vector<std::string> out;
    for (const Gesture& g : gestures) {
        if (g.kind != Gesture::Kind::pageFollow && g.kind != Gesture::Kind::scrubFollow) out.push_back(describe(g));
    }
    return out;
}

const Screen screen{360, 780};
const Point video{180, 400}, bar{180, 683}, clean{310, 711};

struct Case {
    const char* name;
    Script script;
    std::vector<std::string> expected;
};

TEST(Touch, EventSequencesBecomeTheirGestures) {
    const std::vector<Case> cases = {
        // Taps: up inside the slop, before the long press on the video; on a control whatever the time.
        {"tap on the video", {{'d', 0, 180, 400}, {'u', 0.1, 182, 401}}, {"tap video"}},
        {"a wiggle inside the slop is still a tap",
         {{'d', 0, 180, 400}, {'m', 0.05, 185, 405}, {'m', 0.1, 180, 407}, {'u', 0.15, 180, 407}},
         {"tap video"}},
        {"up just before the timeout", {{'d', 0, 180, 400}, {'u', 0.399, 180, 400}}, {"tap video"}},
        {"tap on the clear-screen control", {{'d', 0, 310, 711}, {'u', 0.08, 310, 711}}, {"tap clean"}},
        {"the control wins where it overlaps the bar's reach",
         {{'d', 0, 310, 696}, {'u', 0.08, 310, 696}},
         {"tap clean"}},
        {"a long touch on the control is a tap", {{'d', 0, 310, 711}, {'u', 1.0, 310, 711}}, {"tap clean"}},
        {"tap on the bar", {{'d', 0, 180, 683}, {'u', 0.08, 180, 683}}, {"tap bar"}},
        {"past the touch slop but inside the pager's is neither a tap nor a page",
         {{'d', 0, 180, 400}, {'m', 0.05, 180, 388}, {'u', 0.1, 180, 388}},
         {}},
        {"16 dp is not yet past the pager's slop", {{'d', 0, 180, 400}, {'u', 0.1, 180, 384}}, {}},
        {"just past it the pager has the drag", {{'d', 0, 180, 400}, {'u', 0.1, 180, 383}}, {"release +0"}},
        {"out of the slop and back is no tap",
         {{'d', 0, 180, 400}, {'m', 0.05, 190, 400}, {'m', 0.1, 180, 400}, {'u', 0.15, 180, 400}},
         {}},
        {"a lift away from the last motion moves there first", {{'d', 0, 180, 400}, {'u', 0.1, 200, 400}}, {}},

        // Long press: 400 ms inside the slop, 2× until the lift, and the finger may wander meanwhile.
        {"long press", {{'d', 0, 180, 400}, {'a', 0.4}, {'u', 1.5, 180, 400}}, {"hold start", "hold end"}},
        {"a long press keeps the finger when it moves",
         Script{{'d', 0, 180, 400}, {'a', 0.45}} + drag(0.5, 0.7, video, {180, 100}) + Script{{'u', 0.75, 180, 100}},
         {"hold start", "hold end"}},
        {"leaving the slop before the timeout cancels the long press",
         {{'d', 0, 180, 400}, {'m', 0.3, 195, 400}, {'a', 0.5}, {'u', 0.6, 195, 400}},
         {}},
        {"the bar takes no long press", {{'d', 0, 180, 683}, {'a', 0.5}, {'u', 0.9, 180, 683}}, {"tap bar"}},

        // The pager takes a drag twice as steep as it is wide; one that goes 16 dp across first is nobody's.
        {"a steep diagonal is the pager's",
         Script{{'d', 0, 180, 400}, {'m', 0.05, 190, 380}} + drag(0.05, 0.15, {190, 380}, {200, 300}) +
             Script{{'u', 0.15, 200, 300}},
         {"release +1"}},
        {"a diagonal that went 16 dp across first is nobody's",
         Script{{'d', 0, 180, 400}, {'m', 0.05, 200, 370}} + drag(0.05, 0.15, {200, 370}, {200, 250}) +
             Script{{'u', 0.15, 200, 250}},
         {}},

        // Slow drags: the page turns only past 0.6 of it (468 dp beyond the pager's slop).
        {"slow drag up under half a page",
         Script{{'d', 0, 180, 650}} + drag(0, 1.5, {180, 650}, {180, 300}) + Script{{'u', 1.6, 180, 300}},
         {"release +0"}},
        {"slow drag up past half a page but not 0.6 stays",
         Script{{'d', 0, 180, 700}} + drag(0, 2.5, {180, 700}, {180, 250}) + Script{{'u', 2.6, 180, 250}},
         {"release +0"}},
        {"slow drag down past half a page but not 0.6 stays",
         Script{{'d', 0, 180, 100}} + drag(0, 2.5, {180, 100}, {180, 560}) + Script{{'u', 2.6, 180, 560}},
         {"release +0"}},
        {"slow drag up past 0.6 of a page",
         Script{{'d', 0, 180, 700}} + drag(0, 2.5, {180, 700}, {180, 210}) + Script{{'u', 2.6, 180, 210}},
         {"release +1"}},
        {"slow drag down past 0.6 of a page",
         Script{{'d', 0, 180, 100}} + drag(0, 2.5, {180, 100}, {180, 590}) + Script{{'u', 2.6, 180, 590}},
         {"release -1"}},
        {"slow but steady drag (200 dp/s) is no fling",
         Script{{'d', 0, 180, 600}} + drag(0, 1.0, {180, 600}, {180, 400}) + Script{{'u', 1.0, 180, 400}},
         {"release +0"}},

        // Flings: 400 dp/s over the last 100 ms, past 25 dp, in the drag's direction.
        {"fling up turns to the next page",
         Script{{'d', 0, 180, 600}} + drag(0, 0.1, {180, 600}, {180, 500}) + Script{{'u', 0.1, 180, 500}},
         {"release +1"}},
        {"fling down turns to the previous page",
         Script{{'d', 0, 180, 300}} + drag(0, 0.1, {180, 300}, {180, 400}) + Script{{'u', 0.1, 180, 400}},
         {"release -1"}},
        {"a quick flick shorter than 25 dp stays",
         Script{{'d', 0, 180, 600}} + drag(0, 0.02, {180, 600}, {180, 580}) + Script{{'u', 0.02, 180, 580}},
         {"release +0"}},
        {"just under the minimum velocity stays",
         Script{{'d', 0, 180, 600}} + drag(0, 0.2, {180, 600}, {180, 522}) + Script{{'u', 0.2, 180, 522}},
         {"release +0"}},
        {"a finger that rests 50 ms before lifting has stopped",
         Script{{'d', 0, 180, 600}} + drag(0, 0.1, {180, 600}, {180, 450}) + Script{{'u', 0.15, 180, 450}},
         {"release +0"}},
        {"only the last 100 ms count: fast, then slow",
         Script{{'d', 0, 180, 600}} + drag(0, 0.1, {180, 600}, {180, 400}) + drag(0.1, 0.3, {180, 400}, {180, 390}) +
             Script{{'u', 0.3, 180, 390}},
         {"release +0"}},
        {"a flick against a drag past 0.6 of a page settles back",
         Script{{'d', 0, 180, 750}} + drag(0, 2.5, {180, 750}, {180, 250}) + drag(2.5, 2.55, {180, 250}, {180, 330}) +
             Script{{'u', 2.55, 180, 330}},
         {"release +0"}},
        // A pause of more than 40 ms between two events: the finger stopped, the samples before it go.
        {"a pause of 45 ms mid-drag forgets the fast part before it",
         Script{{'d', 0, 180, 600}} + drag(0, 0.1, {180, 600}, {180, 450}) +
             Script{{'m', 0.145, 180, 449}, {'m', 0.155, 180, 448}, {'u', 0.155, 180, 448}},
         {"release +0"}},
        {"a pause of 40 ms is not yet a stop",
         Script{{'d', 0, 180, 600}} + drag(0, 0.1, {180, 600}, {180, 450}) +
             Script{{'m', 0.14, 180, 449}, {'m', 0.15, 180, 448}, {'u', 0.15, 180, 448}},
         {"release +1"}},
        {"a fast drag that arrives in one bunch has no speed",
         {{'d', 0, 180, 600}, {'m', 0.1, 180, 580}, {'m', 0.1, 180, 540}, {'m', 0.1, 180, 500}, {'u', 0.1, 180, 500}},
         {"release +0"}},
        {"one fling turns exactly one page however far it goes",
         Script{{'d', 0, 180, 770}} + drag(0, 0.2, {180, 770}, {180, 5}) + Script{{'u', 0.2, 180, 5}},
         {"release +1"}},

        // A drag starting on the bar scrubs along it; a vertical one still turns pages.
        {"seek drag on the bar",
         Script{{'d', 0, 180, 683}} + drag(0.12, 0.27, bar, {221.7, 684}) + Script{{'u', 0.32, 221.7, 684}},
         {"scrubbed 41.7"}},
        {"seek drag back",
         Script{{'d', 0, 180, 683}} + drag(0, 0.2, bar, {120, 680}) + Script{{'u', 0.3, 120, 680}},
         {"scrubbed -60.0"}},
        {"a vertical drag from the bar is the pager's",
         Script{{'d', 0, 180, 683}} + drag(0, 0.1, bar, {180, 583}) + Script{{'u', 0.1, 180, 583}},
         {"release +1"}},
        {"a horizontal drag on the video does nothing",
         Script{{'d', 0, 180, 400}} + drag(0, 0.1, video, {280, 400}) + Script{{'u', 0.1, 280, 400}},
         {}},

        // The wheel is seen and ignored, also in the middle of a touch.
        {"wheel", {{'w', 0}, {'w', 0.01}}, {"wheel", "wheel"}},
        {"a wheel during a tap", {{'d', 0, 180, 400}, {'w', 0.05}, {'u', 0.1, 180, 400}}, {"wheel", "tap video"}},

        // A release outside the window counts at the screen's edge.
        {"long press released outside",
         {{'d', 0, 180, 400}, {'a', 0.4}, {'m', 0.6, 180, -40}, {'u', 1.0, 180, -40}},
         {"hold start", "hold end"}},
        {"fling released above the window",
         Script{{'d', 0, 180, 100}} + drag(0, 0.1, {180, 100}, {180, -60}) + Script{{'u', 0.1, 180, -60}},
         {"release +1"}},
        {"slow drag released below the window counts to its edge, under 0.6",
         Script{{'d', 0, 180, 300}} + drag(0, 3, {180, 300}, {180, 900}) + Script{{'u', 3.1, 180, 900}},
         {"release +0"}},
        {"slow drag released below the window, past 0.6",
         Script{{'d', 0, 180, 270}} + drag(0, 3, {180, 270}, {180, 900}) + Script{{'u', 3.1, 180, 900}},
         {"release -1"}},
        {"seek drag released past the right edge stops at it",
         Script{{'d', 0, 180, 683}} + drag(0, 0.2, bar, {420, 683}) + Script{{'u', 0.3, 420, 683}},
         {"scrubbed 180.0"}},
        {"a release with no press is nothing", {{'u', 0.1, 180, 400}, {'m', 0.2, 180, 300}}, {}},

        // Taken away: whatever was going on ends without its effect.
        {"cancel a long press", {{'d', 0, 180, 400}, {'a', 0.4}, {'c', 0.5}}, {"hold start", "hold end"}},
        {"cancel a page drag",
         Script{{'d', 0, 180, 700}} + drag(0, 0.1, {180, 700}, {180, 200}) + Script{{'c', 0.1}},
         {"release +0"}},
        {"cancel a seek drag",
         Script{{'d', 0, 180, 683}} + drag(0, 0.1, bar, {240, 683}) + Script{{'c', 0.2}},
         {"scrub cancelled"}},
        {"a second press drops the first touch",
         {{'d', 0, 180, 400}, {'a', 0.4}, {'d', 0.5, 180, 400}, {'u', 0.55, 180, 400}},
         {"hold start", "hold end", "tap video"}},
    };
    for (const Case& c : cases) {
        Recognizer recognizer(screen);
        EXPECT_EQ(decisions(run(recognizer, c.script)), c.expected) << c.name;
        EXPECT_FALSE(recognizer.touching() && c.script.back().what == 'u') << c.name;
    }
}

TEST(Touch, ThePageFollowsTheFingerFromTheEdgeOfThePagersSlop) {
    Recognizer recognizer(screen);
    const auto gestures = run(recognizer, {{'d', 0, 180, 400},
                                           {'m', 0.01, 180, 395},
                                           {'m', 0.02, 180, 390},  // past the touch slop: no page yet
                                           {'m', 0.03, 180, 350},  // past 16 dp: the page follows from y 384
                                           {'m', 0.04, 180, 420},
                                           {'m', 0.05, 180, 440},
                                           {'u', 0.5, 180, 440}});
    std::vector<std::string> seen;
    for (const Gesture& g : gestures) seen.push_back(describe(g));
    EXPECT_THAT(seen, ::testing::ElementsAre("page -34", "page 36", "page 56", "release +0"));
}

TEST(Touch, TheFlingVelocityIsMeasuredOnTheEventTimes) {
    struct Speed {
        double seconds, distance;  // a steady drag up
    };
    for (const Speed s : {Speed{0.1, 100}, Speed{0.25, 100}, Speed{0.05, 60}}) {
        Recognizer recognizer(screen);
        const auto gestures =
            run(recognizer, Script{{'d', 0, 180, 600}} + drag(0, s.seconds, {180, 600}, {180, 600 - s.distance}) +
                                Script{{'u', s.seconds, 180, 600 - s.distance}});
        ASSERT_FALSE(gestures.empty());
        EXPECT_NEAR(gestures.back().amount, -s.distance / s.seconds, 1) << s.seconds;
    }
}

TEST(Touch, EventsWithOneTimeGiveAFiniteVelocity) {
    struct Bunch {
        const char* name;
        Script script;
        double velocity;  // dp/s at the release
    };
    const std::vector<Bunch> cases = {
        {"the whole touch at one time",
         {{'d', 0, 180, 600}, {'m', 0, 180, 560}, {'m', 0, 180, 500}, {'u', 0, 180, 500}},
         0},
        {"a bunch soon after the down: the line from the down to the bunch's middle",
         {{'d', 0, 180, 600},
          {'m', 0.02, 180, 580},
          {'m', 0.02, 180, 540},
          {'m', 0.02, 180, 500},
          {'u', 0.02, 180, 500}},
         -3000},
        {"under a microsecond apart is one time",
         {{'d', 0, 180, 600}, {'m', 0.1, 180, 560}, {'u', 0.1000001, 180, 500}},
         0},
    };
    for (const Bunch& c : cases) {
        Recognizer recognizer(screen);
        const auto gestures = run(recognizer, c.script);
        ASSERT_FALSE(gestures.empty()) << c.name;
        ASSERT_EQ(gestures.back().kind, Gesture::Kind::pageRelease) << c.name;
        EXPECT_TRUE(std::isfinite(gestures.back().amount)) << c.name;
        EXPECT_NEAR(gestures.back().amount, c.velocity, 1e-6) << c.name;
    }
}

TEST(Touch, OnlyAPendingTouchOnTheVideoWaitsForTheLongPress) {
    Recognizer recognizer(screen);
    EXPECT_FALSE(recognizer.deadline());
    recognizer.press(video, 2.0);
    EXPECT_DOUBLE_EQ(recognizer.deadline().value_or(0), 2.4);
    recognizer.advance(2.39);
    EXPECT_TRUE(recognizer.take().empty());
    recognizer.advance(2.4);
    EXPECT_EQ(decisions(recognizer.take()), std::vector<std::string>{"hold start"});
    EXPECT_FALSE(recognizer.deadline());  // it fires once
    recognizer.release(video, 3);
    recognizer.press(clean, 4);
    EXPECT_FALSE(recognizer.deadline());
}

}  // namespace
}  // namespace phone
