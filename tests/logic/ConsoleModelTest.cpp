/*
 * Drives the console model through taps, blinks, holds and hovers on a simulated clock and checks
 * its visible state just before and at each deadline. The expected times rest on three delays: a
 * press lasts 0.12 s, the glow after it 0.6 s, and the console goes idle 3 s after the last
 * restart of its countdown. Tests act on the shared controller's model, then sample it at rising
 * times.
 */
#include "Console.h"
#include "Fixture.h"

namespace zembrin::testing {
namespace {

using Key = std::optional<PadKey>;

class ConsoleModelTest : public ZembrinTest {
protected:
    ConsoleModel& model() { return *ConsoleController::shared().model; }

    /// The model's visible state at one moment.
    struct Snapshot {
        Key pressed, holding, flash;
        bool active;
        bool operator==(const Snapshot&) const = default;
    };
    // Moves the clock to the absolute time t before sampling, so calls within a test must go in
    // ascending order; desk.advance, by contrast, takes a relative step.
    Snapshot at(double t) {
        desk.advanceTo(t);
        return {model().pressed, model().holding, model().flash, model().active};
    }
    static constexpr Key none = std::nullopt;
};

TEST_F(ConsoleModelTest, FreshModel) {
    for (PadKey key : allPadKeys) EXPECT_FALSE(model().isLit(key));
    EXPECT_TRUE(model().active);
    EXPECT_EQ(model().swipeCount, 0);
    EXPECT_FALSE(model().showSystem);
    desk.advance(10);
    EXPECT_TRUE(model().active);  // creation starts no idle check
}

// The glow's end adds up from the press: 0.12 + 0.6 = 0.72. The idle delay runs from the tap
// itself, not from the end of the glow, hence 3.0.
TEST_F(ConsoleModelTest, TapPressesThenGlowsThenIdles) {
    model().tap(PadKey::down);
    EXPECT_TRUE(model().isLit(PadKey::down));
    EXPECT_EQ(at(0.119), (Snapshot{PadKey::down, none, none, true}));
    EXPECT_EQ(at(0.12), (Snapshot{none, none, PadKey::down, true}));
    EXPECT_EQ(at(0.719), (Snapshot{none, none, PadKey::down, true}));
    EXPECT_EQ(at(0.72), (Snapshot{none, none, none, true}));
    EXPECT_EQ(at(2.999), (Snapshot{none, none, none, true}));
    EXPECT_EQ(at(3.0), (Snapshot{none, none, none, false}));
}

// The second tap, at 0.05, queues its own end of press for 0.17. By then the first has cleared the
// press at 0.12, so the glow still ends at 0.72 and not at 0.77.
TEST_F(ConsoleModelTest, TwoTapsOfOneKeyGlowOnceFromTheFirst) {
    model().tap(PadKey::play);
    desk.advance(0.05);
    model().tap(PadKey::play);
    EXPECT_EQ(at(0.12), (Snapshot{none, none, PadKey::play, true}));
    EXPECT_EQ(at(0.17), (Snapshot{none, none, PadKey::play, true}));  // the second action finds nothing
    EXPECT_EQ(at(0.72), (Snapshot{none, none, none, true}));
    EXPECT_EQ(at(3.0), (Snapshot{none, none, none, true}));  // idle counts from the second tap
    EXPECT_EQ(at(3.05), (Snapshot{none, none, none, false}));
}

// The action queued for up comes due at 0.12 but finds down pressed and must leave it alone.
// Down's own action follows at 0.05 + 0.12 = 0.17, and its glow ends at 0.77.
TEST_F(ConsoleModelTest, ALaterKeyTakesOverThePress) {
    model().tap(PadKey::up);
    desk.advance(0.05);
    model().tap(PadKey::down);
    EXPECT_EQ(at(0.12), (Snapshot{PadKey::down, none, none, true}));  // up never glows
    EXPECT_EQ(at(0.17), (Snapshot{none, none, PadKey::down, true}));
    EXPECT_EQ(at(0.77), (Snapshot{none, none, none, true}));
}

TEST_F(ConsoleModelTest, ASecondGlowCancelsTheFirstGlowsEnd) {
    model().blink(PadKey::left);
    desk.advance(0.3);
    model().blink(PadKey::right);
    // The left glow's end was due now; had it still run, it would have cleared the right key's
    // glow 0.3 s early.
    EXPECT_EQ(at(0.6), (Snapshot{none, none, PadKey::right, true}));
    EXPECT_EQ(at(0.899), (Snapshot{none, none, PadKey::right, true}));
    EXPECT_EQ(at(0.9), (Snapshot{none, none, none, true}));
}

TEST_F(ConsoleModelTest, AHeldKeyKeepsTheConsoleActive) {
    // The right arrow held for 5 s, as the key tap writes it.
    model().pressed = PadKey::right;
    model().active = true;
    model().scheduleIdle();
    desk.advanceTo(0.3);
    model().holding = PadKey::right;
    // The idle check comes due here, finds the key held and leaves the console active.
    EXPECT_EQ(at(3.0), (Snapshot{PadKey::right, PadKey::right, none, true}));
    desk.advanceTo(5.0);
    model().release(PadKey::right);
    EXPECT_EQ(at(5.0), (Snapshot{none, none, PadKey::right, true}));
    EXPECT_EQ(at(5.6), (Snapshot{none, none, none, true}));
    EXPECT_EQ(at(20), (Snapshot{none, none, none, true}));  // nothing re-armed the idle check
    model().scheduleIdle();
    EXPECT_EQ(at(23), (Snapshot{none, none, none, false}));
}

TEST_F(ConsoleModelTest, HoveringKeepsItActiveAndLeavingRestartsTheDelay) {
    model().tap(PadKey::clearScreen);
    desk.advanceTo(1);
    model().hover(true);
    // Past both the tap's deadline (3.0) and one counted from entering (1 + 3 = 4), so hovering
    // holds off either.
    EXPECT_EQ(at(4.5), (Snapshot{none, none, none, true}));
    desk.advanceTo(6);
    model().hover(false);
    EXPECT_EQ(at(8.999).active, true);
    EXPECT_EQ(at(9).active, false);
    model().hover(true);  // entering an idle console wakes it
    EXPECT_TRUE(model().active);
}

TEST_F(ConsoleModelTest, OnlyTheLastIdleCheckRuns) {
    model().scheduleIdle();
    desk.advanceTo(2);
    model().scheduleIdle();
    // The first check was due at 3; only the one from 2 + 3 = 5 may act.
    EXPECT_EQ(at(4.999).active, true);
    EXPECT_EQ(at(5).active, false);
}

TEST_F(ConsoleModelTest, ReleasingAKeyThatOnlyGlowsChangesNothing) {
    model().blink(PadKey::left);
    desk.advanceTo(0.2);
    int notified = 0;
    // Subscribed after the blink, so that only notifications from the release are counted.
    model().subscribe([&] { ++notified; });
    model().release(PadKey::left);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(at(0.599).flash, Key(PadKey::left));  // the glow ends on its own schedule
    EXPECT_EQ(at(0.6).flash, none);
}

TEST_F(ConsoleModelTest, IsLitChecksPressHoldAndGlow) {
    model().pressed = PadKey::up;
    model().holding = PadKey::left;
    model().flash = PadKey::clearScreen;
    for (PadKey key : allPadKeys)
        EXPECT_EQ(model().isLit(key), key == PadKey::up || key == PadKey::left || key == PadKey::clearScreen);
}

TEST_F(ConsoleModelTest, DelayedActionsDoNothingOnceTheModelIsGone) {
    model().tap(PadKey::down);
    // A weak pointer, since a shared one would itself keep the model alive past the reset.
    auto weak = std::weak_ptr<ConsoleModel>(ConsoleController::shared().model);
    context.reset();  // queued actions stay on the desktop's queue
    EXPECT_TRUE(weak.expired());
    // Runs past the end of the press (0.12) and the idle check (3.0), both queued by the tap.
    desk.advance(5);
    context.emplace(desk.platform());
}

}  // namespace
}  // namespace zembrin::testing
