#include "Onboarding.h"

#include "App.h"
#include "Console.h"
#include "Context.h"
#include "KeyTap.h"
#include "Mirror.h"
#include "Settings.h"

namespace zembrin {

OnboardingView::OnboardingView() : trusted(*this, os().events.canPostInput()) {}

int OnboardingView::step() const {
    if (!trusted) return 0;
    if (!MirrorState::shared().isRunning) return 1;
    if (!swipesAtStart.get()) return 2;
    return ConsoleController::shared().model->swipeCount > *swipesAtStart.get() ? 3 : 2;
}

void OnboardingView::onShown() {
    // Only swipes made while the window is up count; showing it again keeps the first count.
    if (!swipesAtStart.get()) swipesAtStart = ConsoleController::shared().model->swipeCount.get();
}

void OnboardingView::tick() {
    bool granted = os().events.canPostInput();
    // The tap can exist as soon as the permission does, without waiting for the watchdog.
    if (granted && !trusted) KeyTap::shared().start();
    trusted = granted;
    MirrorState::shared().refresh();
}

void OnboardingView::pressButton() {
    switch (step()) {
        case 0: Permissions::requestInputRight(); break;
        case 1: Permissions::openMirroring(); break;
        default: finish(); break;  // 2 skips the trial swipe; 3 is done
    }
}

void OnboardingView::finish() {
    Settings::shared().onboarded = true;
    if (close) close();
}

OnboardingController& OnboardingController::shared() { return Context::current().service<OnboardingController>(); }

void OnboardingController::show() {
    if (!window) {
        // The view state comes first: the backend's window draws from view().
        view_ = std::make_shared<OnboardingView>();
        auto self = Context::current().weak<OnboardingController>();
        view_->close = [self] {
            if (auto controller = self.lock(); controller && controller->window) controller->window->close();
        };
        std::weak_ptr<OnboardingView> weakView = view_;
        window = os().windowing.createOnboardingWindow(contentRect, title, [weakView] {
            if (auto view = weakView.lock()) view->onShown();
        });
        window->center();
        view_->ticker = os().loop.repeatEvery(OnboardingView::tickInterval, [weakView] {
            if (auto view = weakView.lock()) view->tick();
        });
    }
    os().windowing.focusProgram();
    window->showFocused();
}

}  // namespace zembrin
