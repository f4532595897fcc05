/*
 * Drives the key tap end to end: key and button events go into a simulated desktop, and the tests
 * read back what was swallowed, what the console model lights and which finger events were posted.
 * The fixture starts the tap over a frontmost mirror window, and gestures() folds the posted
 * stream into short timed words that many expectations are written in. Time moves through
 * desk.advance and desk.advanceTo, so limits can be checked to the millisecond. The shared
 * services belong to the current Context, so a restart() has to be followed by startProgram().
 */
#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "Actions.h"
#include "Fixture.h"
#include "KeyTap.h"
#include "Settings.h"

namespace zembrin::testing {
namespace {

using platform::Key;
using platform::Point;
namespace modifier = platform::modifier;
using Lit = std::optional<PadKey>;

class KeyTapTest : public ZembrinTest {
protected:
    KeyTapTest() {
        launchMirror(true);
        // The cursor is parked to the right of the mirror window, which spans x 100 to 500. A
        // gesture borrows the cursor and must bring it back, and this spot can't be mistaken for a
        // point inside the picture.
        desk.moveCursor({900, 700});
        startProgram();
        // Clearing comes last so that posted(), delivered() and indexes into them start with the
        // test's own input, not with the set-up.
        desk.clearRecords();
    }
    /// What start-up wires: the tap, and losing the front ends any key handling in progress.
    void startProgram() {
        // The hook goes in before start(), so a front change that starting brings up already finds
        // it. Without the hook a hold would outlive the loss of focus, because the later key
        // release passes on to the other app.
        MirrorState::shared().onFrontChange = [](bool front) {
            if (!front) KeyTap::shared().reset();
        };
        MirrorState::shared().start();
        EXPECT_TRUE(KeyTap::shared().start());
    }
    // Fetched afresh on every call, because restart() replaces the Context and a kept reference
    // could point into the old one.
    ConsoleModel& model() { return *ConsoleController::shared().model; }
    KeyTap& keyTap() { return KeyTap::shared(); }

    /// The gestures posted so far with their start times (counted from origin): "seek+", "seek-", "hold",
    /// "release", "click", "swipe+" (next episode: scroll down or the finger up), "swipe-".
    std::string gestures(double origin = 0) const {
        std::ostringstream out;
        // These places follow from mirrorFrame, which begins at (100, 50) and measures 400 by 800.
        // The seek bar lies at 50 + 0.876 * 800 = 750.8, and the flings start at 0.80 and 0.20 of
        // the height, which gives 690 and 210. With another frame the sorting below would no
        // longer fit.
        const double barY = 50 + 0.876 * 800;
        const Point flingUp{300, 690}, flingDown{300, 210};
        bool flingOpen = false;
        double seekStartX = 0;
        std::string seekStart;
        bool seekOpen = false;
        Point clickAt{-1, -1};
        for (const auto& p : desk.posted()) {
            char t[16];
            std::snprintf(t, sizeof t, "%.2f ", p.time - origin);
            if (p.kind == sim::Posted::Kind::scroll) {
                // A run of scroll events is one swipe, timed by its first event. The test for the
                // front element comes first, so looking at the previous element stays inside the
                // list.
                if (&p == &desk.posted().front() || (&p)[-1].kind != sim::Posted::Kind::scroll)
                    out << t << "swipe" << (p.delta < 0 ? "+" : "-") << " ";
                continue;
            }
            if (p.kind != sim::Posted::Kind::finger) continue;
            bool onBar = std::fabs(p.point.y - barY) < 1e-6;
            auto near = [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-6; };
            if (p.finger == platform::FingerEvent::down) {
                // A finger going down is sorted by its place: a fling start, the seek bar, the
                // hold spot at 0.85 of the width and half the height, (440, 450), and failing
                // these a click. flingOpen keeps the matching lift silent.
                if (near(p.point, flingUp) || near(p.point, flingDown)) {
                    out << t << "swipe" << (near(p.point, flingUp) ? "+" : "-") << " ";
                    flingOpen = true;
                } else if (onBar) {
                    // The direction of a seek is known when the finger lifts, so the start is kept
                    // until then. The word therefore carries the time of the down, not of the up.
                    seekOpen = true;
                    seekStartX = p.point.x;
                    seekStart = t;
                } else if (p.point == Point{440, 450}) {
                    out << t << "hold ";
                } else {
                    out << t << "click ";
                    clickAt = p.point;
                }
            } else if (p.finger == platform::FingerEvent::up) {
                if (flingOpen) {
                    flingOpen = false;
                } else if (seekOpen && onBar) {
                    out << seekStart << "seek" << (p.point.x > seekStartX ? "+" : "-") << " ";
                    seekOpen = false;
                } else if (!onBar && p.point != clickAt) {
                    // A click lifts where it went down and adds no second word. A hold slides off
                    // its spot before lifting, so its up differs from the last click's point and
                    // ends up here.
                    out << t << "release ";
                }
            }
        }
        return out.str();
    }
};

// --- the road of one key ------------------------------------------------------

TEST_F(KeyTapTest, DownArrowSwipesToTheNextEpisode) {
    EXPECT_TRUE(desk.keyDown(Key::down));
    // Asserted rather than expected, because the next line reads index 1.
    ASSERT_GE(desk.posted().size(), 2u);
    EXPECT_TRUE(desk.posted()[1].inCallback);  // the finger went down before the callback returned
    EXPECT_TRUE(desk.keyUp(Key::down));
    // Press and release both come at time 0, yet the key stays lit for 0.12 s. The flash then
    // lasts 0.6 s, until 0.72, and the console stays active until 3.0. Each limit is probed 1 ms
    // before it and exactly on it.
    desk.advance(0.119);
    EXPECT_EQ(model().pressed.get(), Lit(PadKey::down));
    desk.advance(0.001);
    EXPECT_EQ(model().pressed.get(), Lit());
    EXPECT_EQ(model().flash.get(), Lit(PadKey::down));
    desk.advanceTo(0.719);
    EXPECT_EQ(model().flash.get(), Lit(PadKey::down));
    desk.advanceTo(0.72);
    EXPECT_EQ(model().flash.get(), Lit());
    desk.advanceTo(2.999);
    EXPECT_TRUE(model().active);
    desk.advanceTo(3.0);
    EXPECT_FALSE(model().active);

    // The finger goes up the picture from 0.80 to 0.14 of its height, 26.4 px every 15 ms, and lifts
    // with the last move.
    std::vector<sim::Step> expected{{0, 'W', 300, 690}, {0, 'D', 300, 690}};
    // Moves 1 to 19 pair a 'W' with a 'G' at the same point. Move 20 lands on 690 - 20 * 26.4 =
    // 162 and is written out after the loop, because it has no 'W' and shares its time with the
    // lift.
    for (int k = 1; k < 20; ++k) {
        expected.push_back({k * 0.015, 'W', 300, 690 - 26.4 * k});
        expected.push_back({k * 0.015, 'G', 300, 690 - 26.4 * k});
    }
    expected.push_back({0.300, 'G', 300, 162});
    expected.push_back({0.300, 'U', 300, 162});
    // 50 ms after the lift the cursor is back where the fixture parked it.
    expected.push_back({0.350, 'W', 900, 700});
    EXPECT_TIMELINE(desk.posted(), expected);
    EXPECT_EQ(model().swipeCount, 1);
    EXPECT_TRUE(desk.delivered().empty());
}

TEST_F(KeyTapTest, EachPadKeyOnTheKeyboard) {
    struct Case {
        Key code;
        std::string gesture;
        PadKey key;
        int64_t swipes;
    };
    for (const Case& c :
         {Case{Key::up, "0.00 swipe- ", PadKey::up, 0}, Case{Key::down, "0.00 swipe+ ", PadKey::down, 1},
          Case{Key::space, "0.00 click ", PadKey::play, 0}, Case{Key::f, "0.00 click ", PadKey::clearScreen, 0}}) {
        // A new Context starts swipeCount at zero again, so the expected counts don't add up over
        // the cases. The desktop clock runs on, which is why gesture times are taken from t0.
        restart();
        startProgram();
        desk.clearRecords();
        const double t0 = desk.now();
        EXPECT_TRUE(desk.keyDown(c.code));
        EXPECT_EQ(model().pressed.get(), Lit(c.key));
        EXPECT_TRUE(desk.keyDown(c.code, 0, true));  // auto-repeat: swallowed, nothing else
        EXPECT_TRUE(desk.keyUp(c.code));
        desk.advance(1);
        EXPECT_EQ(gestures(t0), c.gesture) << static_cast<int>(c.code);
        EXPECT_EQ(model().swipeCount, c.swipes);
    }
}

TEST_F(KeyTapTest, DownArrowWithinTheCooldownStillCountsAndLights) {
    desk.keyDown(Key::down);
    desk.keyUp(Key::down);
    // The first swipe ends with the cursor's return at 0.35, so at 0.4 an empty posted list shows
    // the cool-down refusing the gesture, not a finger still busy. The count and the light follow
    // the key press, not the gesture.
    desk.advanceTo(0.4);
    desk.clearRecords();
    EXPECT_TRUE(desk.keyDown(Key::down));
    EXPECT_TRUE(desk.posted().empty());
    EXPECT_EQ(model().swipeCount, 2);
    EXPECT_TRUE(model().isLit(PadKey::down));
}

// --- which events are claimed -----------------------------------------------------

using Kind = platform::Input::Kind;
using platform::Button;

// One row of the rule that decides whether the tap keeps an event. The kind selects which of key
// and button is sent; the other field is then just a filler.
struct ClaimCase {
    const char* name;
    bool enabled;
    bool front;
    Kind kind;
    Key key;        // for a key
    Button button;  // for a button
    uint32_t modifiers;
    bool swallowed;
};
class ClaimTest : public KeyTapTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(ClaimTest, Rule) {
    const auto& c = GetParam();
    Settings::shared().enabled = c.enabled;
    if (!c.front) activateOther();
    bool swallowed = false;
    switch (c.kind) {
        case Kind::keyDown: swallowed = desk.keyDown(c.key, c.modifiers); break;
        case Kind::keyUp: swallowed = desk.keyUp(c.key, c.modifiers); break;
        case Kind::buttonDown: swallowed = desk.buttonDown(c.button, c.modifiers); break;
        case Kind::buttonUp: swallowed = desk.buttonUp(c.button, c.modifiers); break;
        case Kind::tapOff: break;
    }
    // The callback's answer and the delivery have to agree: a swallowed event reaches no app, and
    // a passed one arrives exactly once.
    EXPECT_EQ(swallowed, c.swallowed);
    EXPECT_EQ(desk.delivered().size(), c.swallowed ? 0u : 1u);
}

// none and noKey fill the field a row does not use, but they are also real values: the unknown_key
// rows and another_button send them as the event under test.
constexpr Kind kDown = Kind::keyDown, kUp = Kind::keyUp, bDown = Kind::buttonDown, bUp = Kind::buttonUp;
constexpr Button none = Button::other;
constexpr Key noKey = Key::other;

// Modifiers matter for keys but not for side buttons: super with the down arrow passes, super with
// the forward button is kept. Each event is judged by itself, so the release of F is swallowed
// although no press came before it. The row's name becomes part of the test name, so it must be
// unique and hold letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    KeyTap, ClaimTest,
    ::testing::Values(ClaimCase{"claimed", true, true, kDown, Key::down, none, 0, true},
                      ClaimCase{"interception_off", false, true, kDown, Key::down, none, 0, false},
                      ClaimCase{"not_frontmost", true, false, kDown, Key::down, none, 0, false},
                      ClaimCase{"super", true, true, kDown, Key::down, none, modifier::super, false},
                      ClaimCase{"alt", true, true, kDown, Key::space, none, modifier::alt, false},
                      ClaimCase{"control", true, true, kDown, Key::left, none, modifier::control, false},
                      ClaimCase{"shift", true, true, kUp, Key::right, none, modifier::shift, false},
                      // Bits the backend may carry beyond the four modifiers are not modifiers.
                      ClaimCase{"other_bits_ignored", true, true, kDown, Key::up, none, 1u << 8, true},
                      ClaimCase{"unknown_key", true, true, kDown, noKey, none, 0, false},
                      ClaimCase{"unknown_key_release", true, true, kUp, noKey, none, 0, false},
                      ClaimCase{"release_of_F", true, true, kUp, Key::f, none, 0, true},
                      ClaimCase{"middle_button", true, true, bDown, noKey, Button::middle, 0, false},
                      ClaimCase{"next_button_press", true, true, bDown, noKey, Button::back, 0, true},
                      ClaimCase{"prev_button_release", true, true, bUp, noKey, Button::forward, 0, true},
                      ClaimCase{"side_button_with_modifier", true, true, bDown, noKey, Button::forward, modifier::super,
                                true},
                      ClaimCase{"side_button_not_front", true, false, bDown, noKey, Button::back, 0, false},
                      ClaimCase{"another_button", true, true, bDown, noKey, Button::other, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The back button asks for the next episode and the forward button for the previous one. The
// second press waits until 1 s, clear of the first swipe, and swipeCount stays at 1 because going
// back isn't counted.
TEST_F(KeyTapTest, SideButtonsGoThroughTheRemoteOnPressOnly) {
    desk.buttonDown(Button::back);
    desk.buttonUp(Button::back);
    desk.advanceTo(1);
    desk.buttonDown(Button::forward);
    desk.buttonUp(Button::forward);
    desk.advance(1);
    EXPECT_EQ(gestures(), "0.00 swipe+ 1.00 swipe- ");
    EXPECT_EQ(model().swipeCount, 1);
}

TEST_F(KeyTapTest, HoldingTheDownArrowSwipesOnce) {
    desk.keyDown(Key::down);
    // Thirty repeats at 50 ms cover 1.5 s. A swipe refused by the cool-down would still raise
    // swipeCount, so a final count of 1 shows that repeats don't even ask for a swipe.
    for (int i = 0; i < 30; ++i) {
        desk.advance(0.05);
        EXPECT_TRUE(desk.keyDown(Key::down, 0, true));
    }
    EXPECT_TRUE(desk.keyUp(Key::down));
    desk.advance(1);
    EXPECT_EQ(gestures(), "0.00 swipe+ ");
    EXPECT_EQ(model().swipeCount, 1);
}

// --- the hotkey -------------------------------------------------------------------

struct HotkeyCase {
    const char* name;
    uint64_t flags;
    bool autorepeat;
    bool toggles;
};
class HotkeyTest : public KeyTapTest, public ::testing::WithParamInterface<HotkeyCase> {};

TEST_P(HotkeyTest, Rule) {
    // In every state: here interception is off and the mirroring app is not frontmost.
    Settings::shared().enabled = false;
    activateOther();
    bool seenInsideCallback = false;
    // Called on a settings change, it notes whether the tap callback was still running. With |=
    // one early notification stays on record even if a later one comes at the right time.
    Settings::shared().subscribe([&] { seenInsideCallback |= desk.inTapCallback(); });
    bool swallowed = desk.keyDown(Key::m, GetParam().flags, GetParam().autorepeat);
    // No advance is needed before this check: the deferred switch has run by the time the
    // simulated keyDown returns.
    EXPECT_EQ(Settings::shared().enabled.get(), GetParam().toggles);
    // An auto-repeat of the hotkey is swallowed without toggling, so holding the keys neither
    // flips the switch back nor sends the letter to the app in front.
    EXPECT_EQ(swallowed, GetParam().toggles || GetParam().autorepeat);
    EXPECT_FALSE(seenInsideCallback);                    // the switch runs after the callback has returned
    EXPECT_FALSE(desk.keyUp(Key::m, GetParam().flags));  // the release passes
}

// Control and alt are both required and shift may join them, but super rules the hotkey out.
INSTANTIATE_TEST_SUITE_P(
    KeyTap, HotkeyTest,
    ::testing::Values(HotkeyCase{"control_option", modifier::control | modifier::alt, false, true},
                      HotkeyCase{"with_shift", modifier::control | modifier::alt | modifier::shift, false, true},
                      HotkeyCase{"with_command", modifier::control | modifier::alt | modifier::super, false, false},
                      HotkeyCase{"control_only", modifier::control, false, false},
                      HotkeyCase{"option_only", modifier::alt, false, false},
                      HotkeyCase{"auto_repeat", modifier::control | modifier::alt, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyTapTest, HotkeyHeldTogglesOnceAndStoresTheSwitch) {
    constexpr uint64_t hot = modifier::control | modifier::alt;
    desk.keyDown(Key::m, hot);
    // If repeats toggled, the press and five repeats would make six flips and leave the switch on,
    // so the check for off catches it.
    for (int i = 0; i < 5; ++i) desk.keyDown(Key::m, hot, true);
    EXPECT_FALSE(Settings::shared().enabled);
    EXPECT_EQ(desk.storedSetting("enabled"), platform::StoredValue{false});
    desk.keyUp(Key::m, hot);
    // The hotkey has to work while interception is off, or the keyboard could not turn it on
    // again.
    desk.keyDown(Key::m, hot | modifier::shift);
    EXPECT_TRUE(Settings::shared().enabled);
    EXPECT_EQ(desk.storedSetting("enabled"), platform::StoredValue{true});
}

TEST_F(KeyTapTest, HotkeyOffDuringAHoldReleasesTheButton) {
    desk.keyDown(Key::right);
    desk.advanceTo(0.5);
    EXPECT_TRUE(desk.leftButtonHeld());
    desk.keyDown(Key::m, modifier::control | modifier::alt);
    // The pad goes dark at once, while the finger lifts holdRest later: switched off at 0.50,
    // released at 0.55.
    EXPECT_EQ(model().holding.get(), Lit());
    EXPECT_EQ(model().pressed.get(), Lit());
    desk.advance(Actions::holdRest);  // the finger slides off its spot, rests, then lifts
    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_FALSE(desk.keyUp(Key::right));  // interception is off: the release passes
    desk.advance(2);
    EXPECT_EQ(gestures(), "0.30 hold 0.55 release ");
}

// --- arrow holds ------------------------------------------------------------------

struct HoldCase {
    const char* name;
    std::vector<std::pair<double, std::string>> script;  // time, "L+" "L-" "R+" "R-" "Lr" "Rr" (repeat)
    std::string gestures;
};
class HoldTest : public KeyTapTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldTest, Timeline) {
    for (const auto& [t, what] : GetParam().script) {
        // Timers due at t run before the event is sent. That is why a release at exactly 0.3 s
        // finds the hold already begun.
        desk.advanceTo(t);
        Key code = what[0] == 'L' ? Key::left : Key::right;
        // The second character selects the event: '-' is a release, 'r' a key down flagged as
        // auto-repeat, and '+' a fresh press.
        bool swallowed = what[1] == '-' ? desk.keyUp(code) : desk.keyDown(code, 0, what[1] == 'r');
        EXPECT_TRUE(swallowed) << what;
    }
    // The console stays active for 3 s after a key, so a shorter wait could still find its timer
    // among the live ones.
    desk.advance(3);
    EXPECT_EQ(gestures(), GetParam().gestures);
    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_FALSE(keyTap().rightTimer || keyTap().leftTimer || keyTap().leftRepeat);
    EXPECT_EQ(desk.liveTimers(), 0u);
}

// A press under 0.3 s is a seek, posted at the release. Left held seeks at 0.3 and then at steps
// of 0.6 s, at 0.9 and 1.5; the next would be due at 2.1, but the release at 2.0 cancels it. With
// both arrows the hold starts at 0.30 and left reaches its limit at 0.35, so that seek waits until
// the finger lifts at 2.05. The ones due at 0.95 and 1.55 are refused.
INSTANTIATE_TEST_SUITE_P(
    KeyTap, HoldTest,
    ::testing::Values(HoldCase{"right_tapped", {{0, "R+"}, {0.1, "R-"}}, "0.10 seek+ "},
                      HoldCase{
                          "right_held", {{0, "R+"}, {0.2, "Rr"}, {0.5, "Rr"}, {1.0, "R-"}}, "0.30 hold 1.05 release "},
                      HoldCase{"right_released_at_the_threshold", {{0, "R+"}, {0.3, "R-"}}, "0.30 hold 0.35 release "},
                      HoldCase{"left_held", {{0, "L+"}, {0.6, "Lr"}, {2.0, "L-"}}, "0.30 seek- 0.90 seek- 1.50 seek- "},
                      HoldCase{"left_tapped", {{0, "L+"}, {0.25, "L-"}}, "0.25 seek- "},
                      HoldCase{"release_without_press", {{0, "R-"}, {1, "L-"}}, "0.00 seek+ 1.00 seek- "},
                      HoldCase{"second_press_while_pending", {{0, "R+"}, {0.1, "R+"}, {0.2, "R-"}}, "0.20 seek+ "},
                      // One finger: the first seek back waits for the hold to lift, later ones are refused
                      // while it waits.
                      HoldCase{"both_arrows_together",
                               {{0, "R+"}, {0.05, "L+"}, {1.6, "L-"}, {2.0, "R-"}},
                               "0.30 hold 2.05 release 2.05 seek- "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyTapTest, RightHoldShowsOnThePad) {
    desk.keyDown(Key::right);
    EXPECT_EQ(model().pressed.get(), Lit(PadKey::right));
    desk.advanceTo(0.299);
    EXPECT_EQ(model().holding.get(), Lit());
    desk.advanceTo(0.3);
    EXPECT_EQ(model().holding.get(), Lit(PadKey::right));
    desk.advanceTo(1.0);
    desk.keyUp(Key::right);
    EXPECT_EQ(model().pressed.get(), Lit());
    EXPECT_EQ(model().holding.get(), Lit());
    // The flash counts from the release, so it ends at 1.0 + 0.6 = 1.6.
    EXPECT_EQ(model().flash.get(), Lit(PadKey::right));
    desk.advanceTo(1.6);
    EXPECT_EQ(model().flash.get(), Lit());
}

TEST_F(KeyTapTest, ResetFromEveryState) {
    struct Case {
        const char* name;
        std::function<void(sim::SimDesktop&)> into;
    };
    // The waits choose the state: with no wait a press is still pending, 0.4 s is past the 0.3 s
    // limit and makes right a hold, and 1.0 s takes left past its first repeat at 0.9.
    const std::vector<Case> cases{
        {"idle", [](auto&) {}},
        {"right_pending", [](sim::SimDesktop& d) { d.keyDown(Key::right); }},
        {"right_long", [](sim::SimDesktop& d) { d.keyDown(Key::right), d.advance(0.4); }},
        {"left_pending", [](sim::SimDesktop& d) { d.keyDown(Key::left); }},
        {"left_repeating", [](sim::SimDesktop& d) { d.keyDown(Key::left), d.advance(1.0); }},
        {"both", [](sim::SimDesktop& d) { d.keyDown(Key::left), d.keyDown(Key::right), d.advance(0.7); }},
    };
    for (const auto& c : cases) {
        restart();
        startProgram();
        c.into(desk);
        keyTap().reset();
        EXPECT_FALSE(keyTap().rightLong || keyTap().leftLong) << c.name;
        EXPECT_FALSE(keyTap().rightTimer || keyTap().leftTimer || keyTap().leftRepeat) << c.name;
        EXPECT_EQ(model().pressed.get(), Lit()) << c.name;
        EXPECT_EQ(model().holding.get(), Lit()) << c.name;
        // posted() isn't cleared between the cases, so the check starts from its length right
        // after reset(). A command still waiting for the finger must be dropped too, or its finger
        // down would show up here.
        std::size_t before = desk.posted().size();
        desk.advance(5);
        // Only gestures already running may finish; nothing new starts.
        for (std::size_t i = before; i < desk.posted().size(); ++i)
            EXPECT_FALSE(desk.posted()[i].kind == sim::Posted::Kind::finger &&
                         desk.posted()[i].finger == platform::FingerEvent::down)
                << c.name << sim::describe(desk.posted()[i]);
        EXPECT_EQ(desk.liveTimers(), 0u) << c.name;
        // Checked after the wait, since a hold lets the finger rest before it lifts.
        EXPECT_FALSE(desk.leftButtonHeld()) << c.name;
    }
}

TEST_F(KeyTapTest, LosingTheFrontDuringAHoldReleasesTheButtonAndTheReleasePasses) {
    desk.keyDown(Key::right);
    desk.advanceTo(0.5);
    // Activating another app runs the hook from startProgram(), which resets the tap, so the hold
    // ends without any key release.
    activateOther();
    desk.advance(Actions::holdRest);
    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_FALSE(desk.keyUp(Key::right));
    EXPECT_EQ(desk.delivered().back().frontmost, otherPid);
    desk.advance(2);
    EXPECT_EQ(gestures(), "0.30 hold 0.55 release ");
}

// --- one finger: every pair of commands ---------------------------------------------
//
// Each command is what the user does on the keyboard: ↓ ↑ space F tapped (down for 0.05 s), → and ←
// tapped (a seek each), → held 0.8 s (a press-and-hold). The second starts `gap` after the first. Whatever
// the pair, the posted stream is one finger's (down, moves, up), both commands happen (but for a second
// swipe inside the cool-down, which the swipe's own rule refuses), nothing stays down, and the cursor
// comes home.

struct Command {
    const char* name;
    Key code;
    // Seconds from press to release. 0.05 stays under the 0.3 s limit and makes an arrow a seek;
    // 0.8 goes past it and makes a hold.
    double held;
    std::vector<std::string> gestures;  // what it posts, in gestures()' words
};
const Command commands[] = {
    {"down", Key::down, 0.05, {"swipe+"}},
    {"up", Key::up, 0.05, {"swipe-"}},
    {"space", Key::space, 0.05, {"click"}},
    {"f", Key::f, 0.05, {"click"}},
    {"right", Key::right, 0.05, {"seek+"}},
    {"left", Key::left, 0.05, {"seek-"}},
    {"right_held", Key::right, 0.8, {"hold", "release"}},
};

class PairTest : public KeyTapTest, public ::testing::WithParamInterface<std::tuple<Command, Command, double>> {};

TEST_P(PairTest, OneFinger) {
    const auto& [first, second, gap] = GetParam();
    // Codes are compared, not names, because right and right_held share a key. An equal time is
    // skipped as well: with gap and held both 0.05 the second press would fall on the first
    // release.
    if (first.code == second.code && gap <= first.held) GTEST_SKIP() << "the same key cannot go down twice";
    std::vector<std::pair<double, std::function<void()>>> script{
        {0, [&] { desk.keyDown(first.code); }},
        {first.held, [&] { desk.keyUp(first.code); }},
        {gap, [&] { desk.keyDown(second.code); }},
        {gap + second.held, [&] { desk.keyUp(second.code); }},
    };
    // Whether the first release or the second press comes earlier depends on the pair. The sort
    // must be stable so that events at the same time keep the order listed: at gap 0 the first
    // command's press stays ahead of the second's.
    std::stable_sort(script.begin(), script.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [t, act] : script) {
        desk.advanceTo(t);
        act();
    }
    desk.advance(3);

    EXPECT_EQ(sim::fingerProblem(desk.posted()), "");
    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_EQ(desk.cursor(), (Point{900, 700}));
    EXPECT_EQ(desk.posted().back().point, (Point{900, 700}));
    EXPECT_FALSE(Actions::shared().busy());

    // The order of the words is left open but their number is not: right tapped twice must give
    // seek+ twice, and a plain set would hide the loss of one.
    std::multiset<std::string> expected(first.gestures.begin(), first.gestures.end());
    // rfind from position 0 tests for a prefix, so both directions match. They share one
    // cool-down: down followed by up after 0.1 s leaves just the first swipe expected.
    const bool swipes = first.gestures[0].rfind("swipe", 0) == 0 && second.gestures[0].rfind("swipe", 0) == 0;
    if (!(swipes && gap < Settings::shared().profile.cooldown))
        expected.insert(second.gestures.begin(), second.gestures.end());
    std::multiset<std::string> got;
    std::istringstream words(gestures());
    // gestures() writes pairs of time and word; the time is read and dropped.
    for (std::string time, what; words >> time >> what;) got.insert(what);
    EXPECT_EQ(got, expected) << gestures();
}

INSTANTIATE_TEST_SUITE_P(KeyTap, PairTest,
                         ::testing::Combine(::testing::ValuesIn(commands), ::testing::ValuesIn(commands),
                                            ::testing::Values(0.0, 0.05, 0.1, 0.2, 0.4)),
                         [](const auto& info) {
                             // Adding 0.5 rounds to the nearest millisecond, since a product just
                             // under a whole number would otherwise be cut. A gap of 0.05 gives
                             // "050", as in down_then_up_after_050ms.
                             char gap[16];
                             std::snprintf(gap, sizeof gap, "%03d", int(std::get<2>(info.param) * 1000 + 0.5));
                             return std::string(std::get<0>(info.param).name) + "_then_" +
                                    std::get<1>(info.param).name + "_after_" + gap + "ms";
                         });

TEST_F(KeyTapTest, DownWhileRightIsHeldEndsTheHoldAndThePadShowsIt) {
    desk.keyDown(Key::right);
    desk.advanceTo(0.5);
    EXPECT_EQ(model().holding.get(), Lit(PadKey::right));
    // The swipe isn't refused but queued behind the end of the hold: the finger rests from 0.50 to
    // 0.55, lifts, and goes down again for the swipe at the same time.
    desk.keyDown(Key::down);
    desk.keyUp(Key::down);
    EXPECT_EQ(model().holding.get(), Lit());
    desk.advanceTo(1.2);
    EXPECT_TRUE(desk.keyUp(Key::right));  // nothing more: no seek, no second release
    desk.advance(1);
    EXPECT_EQ(gestures(), "0.30 hold 0.55 release 0.55 swipe+ ");
    EXPECT_EQ(sim::fingerProblem(desk.posted()), "");
}

// --- the tap itself -----------------------------------------------------------------

TEST_F(KeyTapTest, TheDesktopSwitchingTheTapOffIsUndoneByTheCallback) {
    // Two rounds show that the tap recovers more than once. The count of one created tap shows
    // that the same tap is switched on again, with no second one installed.
    for (int twice = 0; twice < 2; ++twice) {
        desk.disableTap();
        EXPECT_TRUE(desk.tapOn());
        EXPECT_TRUE(desk.keyDown(Key::space));
    }
    EXPECT_EQ(desk.tapsCreated(), 1);
    EXPECT_TRUE(keyTap().start());  // already installed: nothing new
    EXPECT_EQ(desk.tapsCreated(), 1);
}

TEST_F(KeyTapTest, CallbackWithoutOwnerPassesTheEvent) {
    EXPECT_FALSE(keyTapCallback(platform::Input{platform::Input::Kind::keyDown, Key::down}, nullptr));
    EXPECT_TRUE(desk.posted().empty());
}

// Stands outside the fixture, which has the tap running before a test body begins. The desktop is
// declared before the context, so the context that uses its platform is destroyed first.
TEST(KeyTapStartTest, WithoutThePermissionNothingIsInstalled) {
    sim::SimDesktop desk;
    Context context(desk.platform());
    desk.setTrusted(false);
    EXPECT_FALSE(KeyTap::shared().start());
    EXPECT_FALSE(KeyTap::shared().tap);
    EXPECT_FALSE(desk.tapInstalled());
    desk.setTrusted(true);
    // A failed start() must leave the object ready for another try, because the permission may be
    // granted while the program runs.
    EXPECT_TRUE(KeyTap::shared().start());
    EXPECT_TRUE(desk.tapInstalled());
    EXPECT_TRUE(desk.tapOn());
}

// --- a random stream of input -----------------------------------------------------------
//
// Whatever the order of presses, repeats, releases, side buttons, hotkeys, focus
// changes and waits: once every key is up, focus has gone and time has run out,
// no synthetic button is held, nothing is lit as pressed or held, and no
// key-handling timer is left.

TEST_F(KeyTapTest, RandomStreamsLeaveNothingBehind) {
    const Key keys[] = {Key::left, Key::right, Key::up, Key::down, Key::space, Key::f, Key::m, Key::other};
    // With a fixed seed a failing run number can be reproduced. The generator's sequence is set by
    // the C++ standard, and plain % keeps it so, whereas the library's distributions may differ
    // between implementations.
    std::mt19937 random(20261216);
    int runsWithAHold = 0;
    for (int run = 0; run < 2000; ++run) {
        // The desktop outlives the restart, so after the first run the other app is still
        // frontmost and the keys pass until a step activates the mirror. Settings stored by the
        // hotkey stay as well.
        restart();
        startProgram();
        desk.clearRecords();
        std::set<Key> downKeys;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            Key key = keys[random() % std::size(keys)];
            uint32_t flags =
                random() % 6 == 0 ? modifier::control | modifier::alt : (random() % 8 == 0 ? modifier::shift : 0);
            switch (random() % 9) {
                case 0:
                case 1:
                    // A key already down is sent as an auto-repeat, as a keyboard would do.
                    // Releases are not matched in this way, so a release without a press is part
                    // of the stream.
                    desk.keyDown(key, flags, downKeys.count(key) > 0);
                    downKeys.insert(key);
                    break;
                case 2:
                case 3:
                    desk.keyUp(key, flags);
                    downKeys.erase(key);
                    break;
                case 4: {
                    const Button button = random() % 2 ? Button::back : Button::forward;
                    (random() % 2 ? desk.buttonDown(button) : desk.buttonUp(button));
                    break;
                }
                case 5: random() % 2 ? desk.activate(mirrorPid) : activateOther(); break;
                // Waits run from 0 to 0.699 s, so they fall on both sides of the 0.3 s hold limit.
                default: desk.advance((random() % 700) / 1000.0); break;
            }
        }
        // The keys go up first and focus leaves after that, so holds end both by release and by
        // reset. Ten seconds then outlast the console's 3 s timer.
        for (Key key : downKeys) desk.keyUp(key);
        activateOther();
        desk.advance(10);
        // Fatal checks stop at the first bad run, whose leftovers would otherwise disturb the runs
        // after it.
        ASSERT_FALSE(desk.leftButtonHeld()) << "run " << run;
        ASSERT_EQ(model().pressed.get(), Lit()) << "run " << run;
        ASSERT_EQ(model().holding.get(), Lit()) << "run " << run;
        ASSERT_FALSE(keyTap().rightTimer || keyTap().leftTimer || keyTap().leftRepeat) << "run " << run;
        ASSERT_FALSE(Actions::shared().busy()) << run;
        ASSERT_EQ(sim::fingerProblem(desk.posted()), "") << "run " << run;
        ASSERT_EQ(desk.cursor(), (Point{900, 700})) << "run " << run;
        ASSERT_EQ(desk.pendingActions(), 0u) << "run " << run;
        ASSERT_EQ(desk.liveTimers(), 0u) << "run " << run;
        runsWithAHold += gestures().find("hold") != std::string::npos;
    }
    // A hold needs focus, interception on and right kept down past 0.3 s, so few runs reach one.
    // Without this floor the checks above could pass on streams that exercise nothing.
    EXPECT_GT(runsWithAHold, 50);  // the streams do reach the long press
}

}  // namespace
}  // namespace zembrin::testing
