// The stand-in phone's player: what the gestures do to the feed and the state
// lines it prints, on virtual time. Screen 360 × 780 dp as in TouchTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Phone.h"

namespace phone {
namespace {

using ::testing::ElementsAre;

const Screen screen{360, 780};
const Point video{180, 400}, clean{310, 711};

class PhoneTest : public ::testing::Test {
protected:
    Phone phone{screen, 0};

    /// A tap that lifts at t.
    void tap(Point p, double t) {
        phone.press(p, t - 0.08);
        phone.release(p, t);
    }
    /// A steady vertical drag in 10 ms steps, released where it ends.
    void swipe(double t, double fromY, double toY, double seconds) {
        phone.press({180, fromY}, t);
        const int n = static_cast<int>(seconds / 0.01 + 0.5);
        for (int i = 1; i <= n; ++i) phone.move({180, fromY + (toY - fromY) * i / n}, t + seconds * i / n);
        phone.release({180, toY}, t + seconds);
    }
    /// A drag along the bar by dx, pressed at t.
    void scrub(double t, double dx, double fromX = 180) {
        phone.press({fromX, 683}, t);
        for (int i = 1; i <= 6; ++i) phone.move({fromX + dx * i / 6, 683}, t + 0.12 + 0.03 * i);
        phone.release({fromX + dx, 683}, t + 0.35);
    }
    std::vector<std::string> lines() { return phone.takeLines(); }
};

TEST(PhoneJson, StateLinesAreCompactJsonWithThePositionToTheHundredth) {
    EXPECT_EQ(toJson(State{}), R"({"episode":1,"playing":true,"position":0.00,"speed":1,"clear":false})");
    EXPECT_EQ(toJson(State{30, false, 12.5, 2, true}),
              R"({"episode":30,"playing":false,"position":12.50,"speed":2,"clear":true})");
    EXPECT_EQ(toJson(State{7, true, 37.996, 1, false}),
              R"({"episode":7,"playing":true,"position":38.00,"speed":1,"clear":false})");
}

TEST_F(PhoneTest, StartsPlayingTheFirstEpisodeAndSaysSo) {
    EXPECT_THAT(lines(), ElementsAre(R"({"episode":1,"playing":true,"position":0.00,"speed":1,"clear":false})"));
}

TEST_F(PhoneTest, TapsTogglePlayOnTheVideoAndClearScreenOnTheControl) {
    lines();
    tap(video, 3);
    tap(clean, 4);
    tap(video, 5);
    tap(clean, 6);
    EXPECT_THAT(lines(), ElementsAre(R"({"episode":1,"playing":false,"position":3.00,"speed":1,"clear":false})",
                                     R"({"episode":1,"playing":false,"position":3.00,"speed":1,"clear":true})",
                                     R"({"episode":1,"playing":true,"position":3.00,"speed":1,"clear":true})",
                                     R"({"episode":1,"playing":true,"position":4.00,"speed":1,"clear":false})"));
}

TEST_F(PhoneTest, ALongPressPlaysAtTwiceTheSpeedUntilTheFingerLifts) {
    lines();
    phone.press(video, 1);
    EXPECT_EQ(phone.deadline().value_or(0), 1.4);
    phone.advance(1.4);
    phone.release(video, 3.4);  // two seconds at 2×
    EXPECT_THAT(lines(), ElementsAre(R"({"episode":1,"playing":true,"position":1.40,"speed":2,"clear":false})",
                                     R"({"episode":1,"playing":true,"position":5.40,"speed":1,"clear":false})"));
    EXPECT_NEAR(phone.state(4.4).position, 6.4, 1e-9);
}

TEST_F(PhoneTest, AFlingTurnsOneEpisodeWhichStartsFromItsBeginningPlaying) {
    tap(video, 1);  // paused and cleared before the turn: a new episode plays, the screen stays clear
    tap(clean, 2);
    lines();
    swipe(5, 600, 450, 0.1);  // up: the next episode
    swipe(6, 600, 450, 0.1);
    swipe(7, 300, 450, 0.1);  // down: back one
    EXPECT_THAT(lines(), ElementsAre(R"({"episode":2,"playing":true,"position":0.00,"speed":1,"clear":true})",
                                     R"({"episode":3,"playing":true,"position":0.00,"speed":1,"clear":true})",
                                     R"({"episode":2,"playing":true,"position":0.00,"speed":1,"clear":true})"));
}

TEST_F(PhoneTest, TheFeedEndsAtItsFirstAndLastEpisodes) {
    lines();
    swipe(1, 300, 450, 0.1);  // before the first: nothing there
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(phone.scroll(2), 1);
    for (int i = 0; i < 40; ++i) swipe(2 + i, 600, 450, 0.1);
    const auto all = lines();
    ASSERT_EQ(all.size(), 29u);
    EXPECT_THAT(all.back(), ::testing::HasSubstr(R"("episode":30,)"));
}

TEST_F(PhoneTest, ThePageFollowsTheFingerAndSettlesWithinViewPagersLimit) {
    phone.press({180, 600}, 1);
    phone.move({180, 580}, 1.01);  // past the pager's slop: the page follows from 584
    phone.move({180, 389}, 1.5);
    EXPECT_NEAR(phone.scroll(1.5), 1.25, 1e-9);  // a quarter of the way to episode 2
    phone.release({180, 389}, 1.6);              // rested and under 0.6: back
    EXPECT_GT(phone.scroll(1.61), 1);
    EXPECT_LT(phone.scroll(1.61), 1.25);
    EXPECT_EQ(phone.scroll(1.6 + android::maxSettleDuration), 1);

    swipe(3, 600, 450, 0.1);
    EXPECT_EQ(phone.state(3.1).episode, 2);
    EXPECT_LT(phone.scroll(3.1), 2);  // still easing in
    EXPECT_EQ(phone.scroll(3.1 + android::maxSettleDuration), 2);
    phone.press(video, 3.15);  // a touch stops the easing at its place
    EXPECT_EQ(phone.scroll(3.15), 2);
}

TEST_F(PhoneTest, ASeekDragMovesByItsShareOfTheBarFromThePositionAtThePress) {
    const double fiveSeconds = screen.barLength() * 5 / 38;
    tap(video, 10);  // paused at 10 s
    lines();
    scrub(11, fiveSeconds);
    EXPECT_THAT(lines(), ElementsAre(R"({"episode":1,"playing":false,"position":15.00,"speed":1,"clear":false})"));
    scrub(12, -4 * fiveSeconds);  // clamped at the start
    scrub(13, -fiveSeconds);      // nothing left to move: no change, no line
    scrub(14, 330, 20);           // clamped at the end
    EXPECT_THAT(lines(), ElementsAre(R"({"episode":1,"playing":false,"position":0.00,"speed":1,"clear":false})",
                                     R"({"episode":1,"playing":false,"position":38.00,"speed":1,"clear":false})"));

    tap(video, 20);  // playing from the end starts the episode again
    EXPECT_NEAR(phone.state(21).position, 1, 1e-9);
    lines();
    scrub(30, fiveSeconds);  // pressed at 10 s of playback: lands on 15 s
    ASSERT_THAT(lines(), ElementsAre(R"({"episode":1,"playing":true,"position":15.00,"speed":1,"clear":false})"));
    EXPECT_FALSE(phone.scrubPreview());
}

TEST_F(PhoneTest, WhilePlayingThePositionRunsAndLoopsWithoutALine) {
    lines();
    EXPECT_NEAR(phone.state(37.5).position, 37.5, 1e-9);
    EXPECT_NEAR(phone.state(40).position, 2, 1e-9);
    EXPECT_EQ(phone.state(40).episode, 1);
    phone.advance(40);
    EXPECT_TRUE(lines().empty());
}

TEST_F(PhoneTest, TheWheelOnlyShowsItsHint) {
    lines();
    phone.wheel(2);
    phone.wheel(2.5);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(phone.state(3).episode, 1);
    EXPECT_TRUE(phone.wheelHint(3.9));
    EXPECT_FALSE(phone.wheelHint(2.5 + Phone::hintSeconds));
}

}  // namespace
}  // namespace phone
