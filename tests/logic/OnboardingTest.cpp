#include <algorithm>

#include "Console.h"
#include "Fixture.h"
#include "KeyTap.h"
#include "Mirror.h"
#include "Onboarding.h"
#include "Settings.h"

namespace zembrin::testing {
namespace {

using platform::Key;

class OnboardingTest : public ZembrinTest {
protected:
    OnboardingController& onboarding() { return OnboardingController::shared(); }
    OnboardingView& view() { return *onboarding().view(); }
    int step() { return view().step(); }
    sim::OnboardingRecord& window() { return *desk.onboardingWindow(); }
    ConsoleModel& model() { return *ConsoleController::shared().model; }
    int onboardedWrites() {
        return static_cast<int>(std::count(desk.settingWrites().begin(), desk.settingWrites().end(),
                                           std::pair<std::string, bool>{"onboarded", true}));
    }
    const std::string mirrorLocation = "/usr/bin/scrcpy";
};

// The whole first run: each step's condition, its button, and the ticker that
// notices the permission (mirror state is not started here, so the ticker's
// refresh is also what notices the launch).
TEST_F(OnboardingTest, WalksThroughTheFourSteps) {
    desk.setTrusted(false);
    desk.install(std::string(Mirror::programId), mirrorLocation);
    onboarding().show();
    EXPECT_EQ(window().contentRect, (platform::Rect{{0, 0}, {460, 340}}));
    EXPECT_EQ(window().title, "欢迎使用Zembrin");
    EXPECT_TRUE(window().centered);
    EXPECT_TRUE(window().visible);
    EXPECT_EQ(desk.activations(), 1);
    EXPECT_EQ(step(), 0);

    view().pressButton();  // asks for the permission
    EXPECT_EQ(desk.prompts(), 1);
    EXPECT_EQ(desk.openedPages().size(), 1u);
    EXPECT_EQ(step(), 0);

    desk.advance(0.5);
    desk.setTrusted(true);
    desk.advance(0.49);
    EXPECT_EQ(step(), 0);
    EXPECT_FALSE(desk.tapInstalled());
    desk.advance(0.01);  // the tick at 1.0 s
    EXPECT_EQ(step(), 1);
    EXPECT_TRUE(desk.tapOn());

    view().pressButton();  // opens the mirroring app
    EXPECT_EQ(desk.openedPrograms(), std::vector<std::string>{mirrorLocation});
    desk.advance(1.0);
    EXPECT_EQ(step(), 2);

    // The next-episode key through the tap (the app came up frontmost).
    EXPECT_TRUE(desk.keyDown(Key::down));
    EXPECT_EQ(step(), 3);

    view().pressButton();  // done
    EXPECT_TRUE(Settings::shared().onboarded);
    EXPECT_EQ(desk.storedSetting("onboarded"), platform::StoredValue{true});
    EXPECT_FALSE(window().visible);
}

TEST_F(OnboardingTest, OnlyNextEpisodeCommandsAfterTheWindowAppearsCount) {
    launchMirror(true);
    MirrorState::shared().start();
    Remote::perform(PadKey::down);
    Remote::perform(PadKey::down);
    onboarding().show();
    EXPECT_EQ(view().swipesAtStart.get(), std::optional<int64_t>{2});
    EXPECT_EQ(step(), 2);

    Remote::perform(PadKey::up);  // previous episode never counts
    desk.advance(1.0);
    EXPECT_EQ(step(), 2);

    Remote::perform(PadKey::down);
    EXPECT_EQ(step(), 3);
}

TEST_F(OnboardingTest, StepsGoBackWhenTheAppQuitsOrThePermissionGoes) {
    launchMirror(true);
    MirrorState::shared().start();
    onboarding().show();
    Remote::perform(PadKey::down);
    ASSERT_EQ(step(), 3);

    desk.terminate(mirrorPid);  // the mirror state's own notification: at once
    EXPECT_EQ(step(), 1);

    launchMirror(true);
    EXPECT_EQ(step(), 3);  // the earlier swipe still counts

    desk.setTrusted(false);  // noticed at the next tick
    desk.advance(0.99);
    EXPECT_EQ(step(), 3);
    desk.advance(0.01);
    EXPECT_EQ(step(), 0);

    desk.setTrusted(true);
    desk.advance(1.0);
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(desk.tapsCreated(), 1);
}

TEST_F(OnboardingTest, SkippingAtStepTwoFinishesLikeStepThree) {
    launchMirror(true);
    MirrorState::shared().start();
    onboarding().show();
    ASSERT_EQ(step(), 2);
    view().pressButton();
    EXPECT_EQ(onboardedWrites(), 1);
    EXPECT_FALSE(window().visible);
    EXPECT_EQ(model().swipeCount.get(), 0);
}

TEST_F(OnboardingTest, ShowingAgainReusesTheWindowAndKeepsItsState) {
    launchMirror(true);
    MirrorState::shared().start();
    Remote::perform(PadKey::down);
    onboarding().show();
    onboarding().show();
    EXPECT_EQ(desk.onboardingWindowsCreated(), 1);
    EXPECT_EQ(window().shows, 2);
    EXPECT_EQ(desk.activations(), 2);
    EXPECT_EQ(desk.liveTimers(), 1u);  // one ticker

    Remote::perform(PadKey::down);
    view().finish();
    desk.closeOnboardingWindow();  // the close button: hidden, not destroyed
    Remote::perform(PadKey::down);
    onboarding().show();
    view().onShown();  // a window system that reports every appearance, not just the first
    EXPECT_TRUE(window().visible);
    EXPECT_EQ(desk.onboardingWindowsCreated(), 1);
    EXPECT_EQ(view().swipesAtStart.get(), std::optional<int64_t>{1});
    EXPECT_EQ(step(), 3);

    view().pressButton();
    EXPECT_EQ(onboardedWrites(), 2);
    EXPECT_FALSE(window().visible);
}

TEST_F(OnboardingTest, TickerRunsEverySecondFromTheFirstShowing) {
    desk.setTrusted(false);
    desk.advance(0.3);
    onboarding().show();
    desk.setTrusted(true);
    desk.advance(0.99);
    EXPECT_FALSE(view().trusted);
    desk.advance(0.01);
    EXPECT_TRUE(view().trusted);

    desk.setTrusted(false);
    desk.advance(1.0);
    EXPECT_FALSE(view().trusted);
}

}  // namespace
}  // namespace zembrin::testing
