// The real zembrin driving the real stand-in phone under Xvfb and openbox.
// Keys and buttons go in through XTest; what each command did to the app is
// read from the phone's state lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/X.h>
#include <signal.h>

#include <cstdio>

#include "Harness.h"
#include "XServer.h"

namespace {

using e2e::PhoneState;

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Turns state lines into readable text for failure messages. Each line is formatted into a
// 160-byte buffer, and snprintf would cut a longer one rather than overrun it.
std::string show(const std::vector<PhoneState>& states) {
    std::string text;
    char line[160];
    for (const auto& s : states) {
        std::snprintf(line, sizeof line, "  %.3f episode %d %s %.2f s %d× %s\n", s.time, s.episode,
                      s.playing ? "playing" : "paused", s.position, s.speed, s.clear ? "clear" : "");
        text += line;
    }
    return text;
}

// Runs a fresh phone and a fresh zembrin for each test. A test sends keys or buttons through
// `input`, then judges the effect by the state lines the phone added. expectLines ties the two
// together: it counts the lines before and after an action, so an extra line fails a test just as
// a missing one does.
class PhoneEndToEnd : public ::testing::Test {
protected:
    // The order matters: pad keys are claimed on the active window, so the phone must be up,
    // listed and activated before zembrin is asked to claim them. A failed ASSERT leaves only this
    // function, but when SetUp called it GoogleTest then skips the test body and still runs
    // TearDown.
    void start(const std::vector<std::string>& zembrinArguments = {},
               const std::vector<std::string>& phoneArguments = {}) {
        phone = std::make_unique<e2e::Phone>(phoneArguments);
        ASSERT_TRUE(phone->waitLines(1, 15)) << phone->output();
        const XID window = phone->window(input, 15);
        ASSERT_NE(window, 0u) << phone->output();
        ASSERT_TRUE(input.activate(window));
        std::vector<std::string> arguments{"--mirror", "zembrin-phone"};
        arguments.insert(arguments.end(), zembrinArguments.begin(), zembrinArguments.end());
        zembrin = std::make_unique<e2e::Zembrin>(arguments);
        ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
        ASSERT_TRUE(zembrin->waitClaiming(input, true)) << zembrin->output();
        input.moveTo(20, 20);  // away from the phone: each gesture brings the pointer and takes it back
    }
    void SetUp() override { start(); }
    // Also runs after a start that failed halfway, so either pointer may still be null. Zembrin is
    // stopped first, so that a bad exit code counts as a failure too and its output is printed
    // with the rest.
    void TearDown() override {
        if (zembrin && zembrin->pid() > 0) {
            EXPECT_EQ(zembrin->stop(SIGTERM), 0);
        }
        if (HasFailure()) {
            if (zembrin) std::fprintf(stderr, "zembrin said:\n%s\n", zembrin->output().c_str());
            if (phone)
                std::fprintf(stderr, "the phone said:\n%s\nits states:\n%s", phone->output().c_str(),
                             show(phone->states()).c_str());
        }
    }

    // Needs at least one state line, since back() on an empty vector is undefined. start() ensures
    // it by waiting for the first line.
    PhoneState last() { return phone->states().back(); }
    size_t count() { return phone->states().size(); }
    /// Does something, then waits for `lines` more state lines and a quiet `settle` after them.
    std::vector<PhoneState> expectLines(size_t lines, const std::function<void()>& act, double settle = 0.6,
                                        double limit = 4) {
        // Counted before the action, because lines may already arrive while `act` is still
        // running, as with a key held for two seconds.
        const size_t before = count();
        act();
        // The limit starts once `act` has returned. With `lines` 0 this is met at once, and
        // `settle` alone is the time in which an unwanted line would show.
        EXPECT_TRUE(phone->waitLines(before + lines, limit)) << "waited for " << lines << " line(s)";
        sleepFor(settle);  // nothing more may follow
        const auto all = phone->states();
        EXPECT_EQ(all.size(), before + lines) << show(all);
        // The checks above don't stop the function, so the result holds whatever was added and may
        // be shorter or longer than `lines`.
        return {all.begin() + static_cast<long>(std::min(before, all.size())), all.end()};
    }
    void tap(const char* key) { input.tap(key); }
    void click(unsigned button, int heldMs = 0) {
        input.button(button, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
        input.button(button, false);
    }
    // Space toggles, so it is tapped only while playing; tapping it on a paused phone would start
    // playback.
    void pause() {
        if (last().playing)
            expectLines(
                1, [&] { tap("space"); }, 0.1);
        ASSERT_FALSE(last().playing);
    }

    // Members are destroyed in reverse order: zembrin goes before the phone it drives, and the
    // input connection goes last.
    e2e::Input input;
    std::unique_ptr<e2e::Phone> phone;
    std::unique_ptr<e2e::Zembrin> zembrin;
};

TEST_F(PhoneEndToEnd, SpaceTogglesPlayingAndFTogglesClearScreen) {
    ASSERT_TRUE(last().playing);
    auto got = expectLines(1, [&] { tap("space"); });
    EXPECT_FALSE(got[0].playing);
    got = expectLines(1, [&] { tap("space"); });
    EXPECT_TRUE(got[0].playing);
    got = expectLines(1, [&] { tap("f"); });
    EXPECT_TRUE(got[0].clear);
    EXPECT_TRUE(got[0].playing);
    got = expectLines(1, [&] { tap("f"); });
    EXPECT_FALSE(got[0].clear);
    EXPECT_EQ(last().episode, 1);
}

TEST_F(PhoneEndToEnd, RightAndLeftTappedSeekFiveSeconds) {
    // Paused, the position moves only by seeking. Each step is measured from the position reported
    // before it, so small deviations don't add up: from 10 s the three steps give about 15, 20 and
    // 15.
    pause();
    double position = last().position;
    struct Step {
        const char* key;
        double by;
    };
    for (const Step s : {Step{"Right", 5}, Step{"Right", 5}, Step{"Left", -5}}) {
        const auto got = expectLines(1, [&] { tap(s.key); });
        EXPECT_NEAR(got[0].position - position, s.by, 1) << s.key;
        EXPECT_FALSE(got[0].playing) << s.key;
        position = got[0].position;
    }
}

TEST_F(PhoneEndToEnd, LeftHeldTwoSecondsSeeksBackFifteen) {
    pause();
    // Four seeks of 5 s bring the position to about 20 s, which leaves room for the full 15 s back
    // without reaching the start of the episode.
    for (int i = 0; i < 4; ++i)
        expectLines(
            1, [&] { tap("Right"); }, 0.1);
    const double from = last().position;
    ASSERT_GT(from, 18);
    // Three lines for 15 s in all: the held key seeks in repeated steps of 5 s, and none may
    // follow the release.
    expectLines(3, [&] {
        input.key("Left", true);
        sleepFor(2);
        input.key("Left", false);
    });
    EXPECT_NEAR(last().position - from, -15, 1);
}

TEST_F(PhoneEndToEnd, RightHeldPlaysAtTwiceTheSpeedFromTheLongPressUntilTheRelease) {
    ASSERT_TRUE(last().playing);
    double pressed = 0, released = 0;
    const auto got = expectLines(2, [&] {
        pressed = e2e::now();
        input.key("Right", true);
        sleepFor(1);
        released = e2e::now();
        input.key("Right", false);
    });
    ASSERT_EQ(got.size(), 2u);
    // Zembrin presses at 0.3 s; the phone's long press comes 400 ms later.
    EXPECT_EQ(got[0].speed, 2);
    EXPECT_NEAR(got[0].time - pressed, 0.7, 0.1);
    EXPECT_EQ(got[1].speed, 1);
    EXPECT_NEAR(got[1].time - released, 0, 0.1);
    // Tells real double speed from a mere label. From 0.7 s to the release at 1 s is about 0.3 s,
    // so the position should gain about 0.6 s; normal speed would gain 0.3 s and miss the 0.15 s
    // tolerance.
    EXPECT_NEAR(got[1].position - got[0].position, 2 * (got[1].time - got[0].time), 0.15);
    EXPECT_TRUE(got[1].playing);
}

TEST_F(PhoneEndToEnd, AfterTheHotkeyNothingChanges) {
    input.key("Control_L", true);
    input.key("Alt_L", true);
    tap("m");
    input.key("Alt_L", false);
    input.key("Control_L", false);
    // Waits until the keys are let go, as a key sent earlier could still be taken as a command.
    ASSERT_TRUE(zembrin->waitClaiming(input, false));
    expectLines(
        0,
        [&] {
            for (const char* key : {"Down", "Up", "space", "f", "Right", "Left"}) {
                tap(key);
                sleepFor(0.1);
            }
            click(8);
            click(9);
        },
        1.5);
}

TEST_F(PhoneEndToEnd, DownMovesOneEpisodeForwardAndUpOneBack) {
    auto got = expectLines(
        1, [&] { tap("Down"); }, 1);
    // The size is asserted before indexing, because expectLines returns even when no line came.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].episode, 2);
    EXPECT_EQ(got[0].position, 0);
    got = expectLines(
        1, [&] { tap("Up"); }, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].episode, 1);
}

TEST_F(PhoneEndToEnd, FourDownsHalfASecondApartMoveFour) {
    // Half a second is longer than the swipe cool-down, so each tap counts: from episode 1 the
    // lines must read 2, 3, 4, 5, with none skipped or merged.
    const auto got = expectLines(
        4,
        [&] {
            for (int i = 0; i < 4; ++i) {
                tap("Down");
                sleepFor(0.5);
            }
        },
        1);
    std::vector<int> episodes;
    for (const auto& s : got) episodes.push_back(s.episode);
    EXPECT_THAT(episodes, ::testing::ElementsAre(2, 3, 4, 5));
}

TEST_F(PhoneEndToEnd, TwoDownsInsideTheCooldownMoveOne) {
    // The second tap, 0.2 s after the first, must be dropped and not queued. The 1.5 s of quiet
    // would catch a page turned late.
    expectLines(
        1,
        [&] {
            tap("Down");
            sleepFor(0.2);
            tap("Down");
        },
        1.5);
    EXPECT_EQ(last().episode, 2);
}

TEST_F(PhoneEndToEnd, SideButtonsEightAndNineDoWhatDownAndUpDo) {
    auto got = expectLines(
        1, [&] { click(8); }, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].episode, 2);
    got = expectLines(
        1, [&] { click(9); }, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].episode, 1);
}

TEST_F(PhoneEndToEnd, ASideButtonHeldAsAPersonClicksStillTurnsOnePageAndLiftsTheFinger) {
    // Still down while the fling runs, the button must not cost the phone the fling's
    // moves and lift: that finger would stay down and long-press (2×).
    for (int round = 0; round < 3; ++round) {
        // Each round goes from episode 1 to 2 and back, so the same numbers hold for all three
        // rounds.
        auto got = expectLines(
            1, [&] { click(8, 80); }, 1);
        ASSERT_EQ(got.size(), 1u) << round;
        EXPECT_EQ(got[0].episode, 2) << round;
        EXPECT_EQ(got[0].speed, 1) << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        got = expectLines(
            1, [&] { click(9, 80); }, 1);
        ASSERT_EQ(got.size(), 1u) << round;
        EXPECT_EQ(got[0].episode, 1) << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(last().speed, 1);
}

// --- one finger ------------------------------------------------------------------------
// A gesture asked for while another has the finger waits its turn; a swipe or click during a
// press-and-hold lifts the hold first. Each command still has its whole effect on the phone.

TEST_F(PhoneEndToEnd, SpaceRightAfterDownTurnsThePageThenPauses) {
    ASSERT_TRUE(last().playing);
    const auto got = expectLines(
        2,
        [&] {
            tap("Down");
            sleepFor(0.1);
            tap("space");
        },
        1);
    ASSERT_EQ(got.size(), 2u);
    // The order shows in the episodes: had the pause come first, the first line would still say
    // episode 1.
    EXPECT_EQ(got[0].episode, 2);
    EXPECT_EQ(got[1].episode, 2);
    EXPECT_FALSE(got[1].playing);
}

TEST_F(PhoneEndToEnd, DownWhileRightIsHeldTurnsThePageAndPlaysOnAtNormalSpeed) {
    // Right goes down at 0 s, double speed starts at about 0.7 s, Down comes at 1 s and Right is
    // released at 1.6 s. That gives three lines: speed 2, speed 1, new episode. A fourth would
    // mean that the key still held had pressed again, or that its release did something.
    const auto got = expectLines(
        3,
        [&] {
            input.key("Right", true);
            sleepFor(1);  // 2× from 0.7 s
            tap("Down");
            sleepFor(0.6);
            input.key("Right", false);
        },
        1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].speed, 2);
    EXPECT_EQ(got[1].speed, 1);  // the hold lifted before the swipe
    EXPECT_EQ(got[2].episode, 2);
    EXPECT_EQ(last().speed, 1);
    EXPECT_TRUE(last().playing);
}

TEST_F(PhoneEndToEnd, RightTappedRightAfterDownTurnsThePageThenSeeksFiveSeconds) {
    const auto got = expectLines(
        2,
        [&] {
            tap("Down");
            sleepFor(0.05);
            tap("Right");
        },
        1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].episode, 2);
    EXPECT_EQ(got[1].episode, 2);
    // Playback runs on between the two lines, so that time is taken off. If the seek is reported
    // 0.8 s after the page turn, the position is about 5.8 s, and 5.8 − 0.8 leaves the 5 s sought.
    EXPECT_NEAR(got[1].position - (got[1].time - got[0].time), 5, 0.5);  // the new episode started at 0 s
}

TEST_F(PhoneEndToEnd, RightReleasedSoonAfterTheHoldPressedIsNeverATap) {
    // The hold presses at 0.3 s; the phone's long press would come at 0.7 s. Let go before it, around
    // it and after it: playback never toggles.
    for (double held : {0.35, 0.5, 0.65}) {
        // expectLines doesn't fit here, since the number of lines isn't fixed: a release at 0.65 s
        // is so close to the long press at 0.7 s that double speed may or may not begin. Whatever
        // lines come must all say playing, and the speed must end at 1.
        const size_t before = count();
        input.key("Right", true);
        sleepFor(held);
        input.key("Right", false);
        sleepFor(0.8);
        const auto all = phone->states();
        for (size_t i = before; i < all.size(); ++i)
            EXPECT_TRUE(all[i].playing) << "held " << held << "\n" << show(all);
        EXPECT_EQ(last().speed, 1) << held;
        EXPECT_EQ(last().episode, 1) << held;
    }
}

// Over a slow link the phone gets the moves late, unevenly and in bunches, and may read no fling:
// the swipe's distance alone still turns exactly one page.
class PhoneOverASlowLink : public PhoneEndToEnd, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { start({}, {"--link", GetParam()}); }
};

TEST_P(PhoneOverASlowLink, EverySwipeTurnsExactlyOnePage) {
    int episode = last().episode;
    for (int i = 0; i < 8; ++i) {
        // Two pages down, then two up: 1, 2, 3, 2, 1, and the same again. On episode 1 it goes
        // down regardless, as going up would expect an episode 0; this matters only once a turn
        // has gone wrong.
        const bool next = i % 4 < 2 || episode == 1;
        const auto got = expectLines(
            1, [&] { tap(next ? "Down" : "Up"); }, 0.6);
        ASSERT_EQ(got.size(), 1u) << i;
        EXPECT_EQ(got[0].episode, episode + (next ? 1 : -1)) << i << (next ? " down" : " up");
        // Taken from the phone and not from the expected value, so one wrong turn doesn't fail the
        // turns after it.
        episode = got[0].episode;
        EXPECT_EQ(got[0].speed, 1) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Link, PhoneOverASlowLink, ::testing::Values("wifi", "bad"));

class PhoneWithScrollSwipe : public PhoneEndToEnd {
protected:
    void SetUp() override { start({"--swipe", "scroll"}); }
};

// With the scroll swipe neither the key nor the side button may add a state line, so each gets the
// full 1.5 s of quiet.
TEST_F(PhoneWithScrollSwipe, TheWheelBurstLeavesTheFeedWhereItWas) {
    expectLines(
        0, [&] { tap("Down"); }, 1.5);
    expectLines(
        0, [&] { click(8); }, 1.5);
    EXPECT_EQ(last().episode, 1);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    // Must be running before the tests, because each fixture opens its X connection as it is
    // constructed. It lives until main returns, after the last test.
    testx::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
