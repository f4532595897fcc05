// Stand-ins for logic that lands separately (the console controller, the remote
// dispatch, the onboarding state). They are weak: once the real definitions are
// linked in, those win.
#include "Console.h"
#include "Context.h"
#include "KeyTap.h"
#include "Onboarding.h"

namespace zembrin {

__attribute__((weak)) ConsoleController& ConsoleController::shared() {
    return Context::current().service<ConsoleController>();
}
__attribute__((weak)) void Remote::perform(PadKey key) { ConsoleController::shared().model->tap(key); }
__attribute__((weak)) OnboardingController& OnboardingController::shared() {
    return Context::current().service<OnboardingController>();
}
__attribute__((weak)) int OnboardingView::step() const { return 0; }
__attribute__((weak)) void OnboardingView::pressButton() {}

}  // namespace zembrin
