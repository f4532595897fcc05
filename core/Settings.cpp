#include "Settings.h"

#include "Context.h"

namespace zembrin {

AppProfile AppProfile::builtIn() {
    AppProfile p;
    p.id = "hongguo";
    p.name = "红果短剧";
    p.stepPixels = 40;
    p.steps = 20;
    p.stepInterval = 0.015;
    p.nextDirection = -1;
    p.cooldown = 0.45;
    p.seekSeconds = 5;
    p.episodeSecs = 38;
    p.barY = 0.876;
    p.barLeft = 0.04;
    p.barRight = 0.92;
    p.playPoint = {0.5, 0.45};
    p.cleanPoint = {0.862, 0.912};
    p.holdPoint = {0.85, 0.5};
    // A fling from 0.80 to 0.14 of the picture in 0.3 s, long enough to turn the page on its distance
    // alone should a slow link lose the fling: see docs/design.md for Android's touch rules.
    p.swipeStyle = SwipeStyle::drag;
    p.swipeStart = {0.5, 0.80};
    p.swipeTravel = 0.66;
    p.pictureAspect = 0;
    return p;
}

Settings& Settings::shared() { return Context::current().service<Settings>(); }

namespace {
// The fallbacks are set before any switch is read; they are never written.
platform::SettingsStore& withFallbacks(platform::SettingsStore& store) {
    store.setFallbacks({{"enabled", true},
                        {"showConsole", true},
                        {"dockLeft", false},
                        {"showSystemKeys", true},
                        {"onboarded", false}});
    return store;
}
}  // namespace

Observed<bool> Settings::persisted(const char* key) {
    std::string name = key;
    return Observed<bool>(*this, store.readBool(name),
                          [this, name](const bool& value) { store.storeBool(name, value); });
}

Settings::Settings()
    : store(withFallbacks(os().settingsStore)),
      enabled(persisted("enabled")),
      showConsole(persisted("showConsole")),
      dockLeft(persisted("dockLeft")),
      showSystemKeys(persisted("showSystemKeys")),
      onboarded(persisted("onboarded")) {}

}  // namespace zembrin
