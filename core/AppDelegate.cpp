#include "App.h"
#include "Console.h"
#include "Context.h"
#include "KeyTap.h"
#include "Mirror.h"
#include "Onboarding.h"
#include "Settings.h"

namespace zembrin {

AppDelegate::~AppDelegate() {
    if (watchdog) watchdog->stop();
}

void AppDelegate::applicationDidFinishLaunching() {
    auto& console = ConsoleController::shared();
    auto& mirror = MirrorState::shared();
    console.setup();
    mirror.onFrontChange = [](bool front) {
        ConsoleController::shared().frontChanged(front);
        // No arrow hold or pending key action may outlive the loss of focus.
        if (!front) KeyTap::shared().reset();
    };
    // Switching interception off, from the hotkey, the menu or the console, lets go of every key:
    // holds end, the finger lifts, repeats stop. Observers hear before the change, so look after it.
    std::weak_ptr<KeyTap> keyTap = Context::current().weak<KeyTap>();
    auto wasOn = std::make_shared<bool>(Settings::shared().enabled.get());
    Settings::shared().subscribe([keyTap, wasOn] {
        os().loop.defer([keyTap, wasOn] {
            auto tap = keyTap.lock();
            if (!tap || !Context::exists()) return;
            const bool on = Settings::shared().enabled;
            if (*wasOn && !on) tap->reset();
            *wasOn = on;
        });
    });
    mirror.start();  // runs the callback above at once when the mirroring app is already frontmost
    console.frontChanged(mirror.isFront);

    auto& events = os().events;
    if (events.canPostInput()) KeyTap::shared().start();
    // Without the permission the stored flag is not consulted: onboarding is how it gets granted.
    if (!events.canPostInput() || !Settings::shared().onboarded) OnboardingController::shared().show();

    watchdog = os().loop.repeatEvery(watchdogInterval, [this] { watchdogTick(); });
}

void AppDelegate::watchdogTick() {
    // Neither the switch nor the front app matters here: the tap lives in every state,
    // and its callback decides what to claim.
    if (!os().events.canPostInput()) return;  // withdrawn: leave the tap alone
    auto& keyTap = KeyTap::shared();
    if (!keyTap.start()) return;  // cannot be created yet; next tick tries again
    auto& events = os().events;
    if (keyTap.tap && !events.tapIsEnabled(*keyTap.tap)) events.enableTap(*keyTap.tap, true);
}

ZembrinApp::ZembrinApp() : delegate_(std::make_unique<AppDelegate>()) {
    Settings::shared();  // the settings store is the application's from the start
}

}  // namespace zembrin
