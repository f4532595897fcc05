#include "Actions.h"
#include "App.h"
#include "Console.h"
#include "Fixture.h"
#include "KeyTap.h"
#include "Mirror.h"
#include "Settings.h"

namespace zembrin::testing {
namespace {

using platform::Key;

class AppDelegateTest : public ZembrinTest {
protected:
    void launchApp() {
        app.emplace();
        app->appDelegate().applicationDidFinishLaunching();
    }
    ConsoleModel& model() { return *ConsoleController::shared().model; }
    void disableTapSilently() { desk.enableTap(*KeyTap::shared().tap, false); }

    std::optional<ZembrinApp> app;
};

TEST_F(AppDelegateTest, MirroringFrontmostAtLaunchShowsTheConsoleAndReachesItTwice) {
    desk.storeSetting("onboarded", true);
    launchMirror(true);
    int wakeUps = 0;  // frontChanged(true) wakes the model once per call
    model().subscribe([&] { ++wakeUps; });

    launchApp();
    EXPECT_EQ(wakeUps, 2);
    ASSERT_NE(desk.panel(), nullptr);
    EXPECT_TRUE(desk.panel()->visible);
    EXPECT_EQ(desk.panel()->setFrameCalls, 1);  // the second call finds the panel in place
    EXPECT_EQ(desk.liveTimers(), 2u);           // one follow timer and the watchdog
}

TEST_F(AppDelegateTest, MirroringInTheBackgroundAtLaunchLeavesTheConsoleHidden) {
    desk.storeSetting("onboarded", true);
    launchMirror(false);
    int wakeUps = 0;
    model().subscribe([&] { ++wakeUps; });

    launchApp();
    EXPECT_EQ(wakeUps, 0);
    EXPECT_FALSE(desk.panel()->visible);
    EXPECT_EQ(desk.panel()->hideCalls, 1);  // frontChanged(false), once
    EXPECT_EQ(desk.liveTimers(), 1u);       // the watchdog only

    desk.activate(mirrorPid);  // the wiring passes later flips on
    EXPECT_TRUE(desk.panel()->visible);
}

struct LaunchCase {
    const char* name;
    bool trusted;
    bool onboarded;
    bool onboardingShown;
    bool tapAtOnce;
};

class LaunchTest : public AppDelegateTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchTest, OnboardingAndTheTapFollowThePermissionAndTheStoredFlag) {
    const auto& c = GetParam();
    desk.setTrusted(c.trusted);
    desk.storeSetting("onboarded", c.onboarded);
    launchApp();
    EXPECT_EQ(desk.onboardingWindow() != nullptr && desk.onboardingWindow()->visible, c.onboardingShown);
    EXPECT_EQ(desk.tapInstalled(), c.tapAtOnce);
    EXPECT_EQ(desk.tapOn(), c.tapAtOnce);
}

INSTANTIATE_TEST_SUITE_P(Launch, LaunchTest,
                         ::testing::Values(LaunchCase{"PermissionAndOnboarded", true, true, false, true},
                                           LaunchCase{"PermissionNotOnboarded", true, false, true, true},
                                           // Without the permission the stored flag is not consulted.
                                           LaunchCase{"NoPermissionOnboarded", false, true, true, false},
                                           LaunchCase{"NoPermissionNotOnboarded", false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, TheTapAppearsWithinTwoSecondsOfThePermission) {
    desk.setTrusted(false);
    launchApp();
    desk.advance(4.5);  // two watchdog ticks and four onboarding ticks, all refused
    EXPECT_FALSE(desk.tapInstalled());

    desk.setTrusted(true);
    desk.advance(2.0);
    EXPECT_TRUE(desk.tapOn());
    EXPECT_EQ(desk.tapsCreated(), 1);
}

TEST_F(AppDelegateTest, WatchdogRetriesATapThatCouldNotBeCreated) {
    desk.storeSetting("onboarded", true);  // no onboarding ticker: only the watchdog retries
    desk.failTapCreation(true);
    launchApp();
    EXPECT_FALSE(desk.tapInstalled());
    desk.advance(2.0);
    EXPECT_FALSE(desk.tapInstalled());

    desk.failTapCreation(false);
    desk.advance(1.9);
    EXPECT_FALSE(desk.tapInstalled());
    desk.advance(0.1);
    EXPECT_TRUE(desk.tapOn());
}

// The watchdog keeps the tap alive whether interception is on and whatever is frontmost.
TEST_F(AppDelegateTest, WatchdogReenablesATapTheSystemSwitchedOff) {
    desk.storeSetting("onboarded", true);
    launchApp();
    Settings::shared().enabled = false;
    desk.advance(0.5);
    disableTapSilently();
    desk.advance(1.4);
    EXPECT_FALSE(desk.tapOn());
    desk.advance(0.1);
    EXPECT_TRUE(desk.tapOn());
    EXPECT_EQ(desk.tapsCreated(), 1);
}

TEST_F(AppDelegateTest, WatchdogLeavesTheTapAloneOncePermissionIsWithdrawn) {
    desk.storeSetting("onboarded", true);
    launchApp();
    desk.setTrusted(false);
    disableTapSilently();
    desk.advance(6.0);
    EXPECT_TRUE(desk.tapInstalled());  // neither removed …
    EXPECT_FALSE(desk.tapOn());        // … nor switched back on
    EXPECT_EQ(desk.tapsCreated(), 1);
}

// Losing the front must not leave a button held in the mirroring window or a
// repeat seeking in the background.
TEST_F(AppDelegateTest, LosingTheFrontReleasesTheHeldButton) {
    desk.storeSetting("onboarded", true);
    launchMirror(true);
    launchApp();
    ASSERT_TRUE(desk.keyDown(Key::right));
    desk.advance(0.5);
    ASSERT_TRUE(desk.leftButtonHeld());

    activateOther();
    desk.advance(Actions::holdRest);  // the finger slides off its spot, rests, then lifts
    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_EQ(model().pressed.get(), std::nullopt);
    EXPECT_EQ(model().holding.get(), std::nullopt);
    EXPECT_FALSE(desk.panel()->visible);
}

TEST_F(AppDelegateTest, LosingTheFrontStopsTheLeftRepeat) {
    desk.storeSetting("onboarded", true);
    launchMirror(true);
    launchApp();
    ASSERT_TRUE(desk.keyDown(Key::left));
    desk.advance(0.5);
    ASSERT_EQ(model().holding.get(), PadKey::left);

    activateOther();
    EXPECT_EQ(model().holding.get(), std::nullopt);
    EXPECT_EQ(desk.liveTimers(), 1u);  // the watchdog: no follow timer, no repeat
    desk.advance(1.0);                 // the seek already running finishes
    desk.clearRecords();
    desk.advance(3.0);
    EXPECT_TRUE(desk.posted().empty());
}

// Switching interception off lets go of every key, whoever switches it: holds end, the finger lifts,
// repeats stop and the pad goes dark. A swipe or seek already running finishes; nothing new starts.
const char* const switchOffStates[] = {"left_held", "right_held", "mid_swipe", "mid_seek"};

class SwitchOffTest : public AppDelegateTest, public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(SwitchOffTest, LetsGoOfEveryKey) {
    const auto& [source, state] = GetParam();
    desk.storeSetting("onboarded", true);
    launchMirror(true);
    desk.moveCursor({900, 700});
    launchApp();
    const std::function<void()> states[] = {
        [&] { desk.keyDown(Key::left), desk.advance(1.0); },   // ← held: seeking again and again
        [&] { desk.keyDown(Key::right), desk.advance(0.5); },  // → held: the finger is down
        [&] { desk.keyDown(Key::down), desk.keyUp(Key::down), desk.advance(0.1); },    // mid-swipe
        [&] { desk.keyDown(Key::right), desk.keyUp(Key::right), desk.advance(0.2); },  // mid-seek
    };
    states[state]();
    const std::string from(source);
    const double at = desk.now();
    if (from == "hotkey") {
        desk.keyDown(Key::m, platform::modifier::control | platform::modifier::alt);
    } else if (from == "menu") {
        for (auto& item : MenuContent::build())
            if (item.kind == MenuItem::Kind::toggle && item.label.rfind("启用快捷键", 0) == 0) item.setOn(false);
    } else {
        Settings::shared().enabled = false;  // what the console's switch does
    }
    ASSERT_FALSE(Settings::shared().enabled);
    desk.advance(2);

    EXPECT_FALSE(desk.leftButtonHeld());
    EXPECT_EQ(desk.cursor(), (platform::Point{900, 700}));
    EXPECT_EQ(sim::fingerProblem(desk.posted()), "");
    for (const auto& p : desk.posted())  // nothing new after the switch
        EXPECT_FALSE(p.time > at && p.kind == sim::Posted::Kind::finger && p.finger == platform::FingerEvent::down)
            << sim::describe(p);
    EXPECT_EQ(model().pressed.get(), std::nullopt);
    EXPECT_EQ(model().holding.get(), std::nullopt);
    EXPECT_FALSE(KeyTap::shared().leftRepeat || KeyTap::shared().leftTimer || KeyTap::shared().rightTimer);
    EXPECT_FALSE(Actions::shared().busy());
    EXPECT_FALSE(desk.keyUp(state == 0 ? Key::left : Key::right));  // the later release passes
}

INSTANTIATE_TEST_SUITE_P(AppDelegate, SwitchOffTest,
                         ::testing::Combine(::testing::Values("hotkey", "menu", "console_switch"),
                                            ::testing::Range(0, 4)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    switchOffStates[std::get<1>(info.param)];
                         });

}  // namespace
}  // namespace zembrin::testing
