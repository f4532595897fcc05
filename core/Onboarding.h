// The first-use window's owner and its view state: four steps driven by the
// permission, the mirroring app and the first next-episode command.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Observable.h"
#include "platform/Platform.h"

namespace zembrin {

/// The onboarding view's state and step logic; the Qt view draws from it.
class OnboardingView : public Observable {
public:
    static constexpr double tickInterval = 1.0;

    OnboardingView();

    /// Closes the onboarding window; set by the controller.
    std::function<void()> close;

    /// The right to post input, as last polled.
    Observed<bool> trusted;
    /// The swipe count when the view came on screen.
    Observed<std::optional<int64_t>> swipesAtStart{*this, std::nullopt};

    /// 0 permission missing, 1 mirroring app not running, 2 waiting for a swipe, 3 done.
    /// Also depends on MirrorState::isRunning and the console model's swipeCount: observe those too.
    int step() const;
    /// The view came on screen: the swipe count is taken the first time only.
    void onShown();
    /// One tick of the one-second ticker.
    void tick();
    /// The step's button: request permission, open the mirroring app, or finish.
    void pressButton();
    /// Stores onboarding as done and closes the window.
    void finish();

    /// The one-second ticker, running from the first showing on.
    std::shared_ptr<platform::RepeatingTimer> ticker;
};

class OnboardingController {
public:
    static OnboardingController& shared();
    static constexpr platform::Rect contentRect{{0, 0}, {460, 340}};
    static constexpr const char* title = "欢迎使用Zembrin";

    /// Creates the window on first use and brings it to the front.
    void show();
    /// The view state, once the window exists (it exists before the window is created).
    OnboardingView* view() { return view_.get(); }

private:
    std::unique_ptr<platform::OnboardingWindow> window;
    std::shared_ptr<OnboardingView> view_;  // shared so the ticker and onShown can hold it weakly
};

}  // namespace zembrin
