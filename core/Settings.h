// The settings store (five persisted switches, the key-handling constants, the
// profile) and the application profile that places and times every gesture.
#pragma once

#include <cstdint>
#include <string>

#include "Observable.h"
#include "platform/Platform.h"

namespace zembrin {

/// How a swipe turns the page: a burst of wheel clicks, or a touch fling (a left
/// drag along the vertical), which is what an Android pager follows.
enum class SwipeStyle { scroll, drag };

/// Where a target app's controls lie (fractions of the phone's picture in the
/// mirroring window) and how its gestures are timed. A plain value, copied at
/// the start of each gesture.
struct AppProfile {
    std::string id;
    std::string name;
    double stepPixels = 0;
    int64_t steps = 0;
    double stepInterval = 0;
    double nextDirection = 0;
    double cooldown = 0;
    double seekSeconds = 0;
    double episodeSecs = 0;
    double barY = 0;
    double barLeft = 0;
    double barRight = 0;
    platform::Point playPoint;
    platform::Point cleanPoint;
    platform::Point holdPoint;
    SwipeStyle swipeStyle = SwipeStyle::drag;
    /// Where the finger lands for the next episode; the previous one starts at the mirror image.
    platform::Point swipeStart;
    /// How far the finger travels, as a fraction of the picture's height.
    double swipeTravel = 0;
    /// The phone picture's width ÷ height; 0 takes the window's own when it is first seen.
    double pictureAspect = 0;

    /// The one profile the program has: the short-drama app "红果短剧".
    static AppProfile builtIn();

    /// All fields equal, doubles numerically (a NaN makes two profiles unequal).
    friend bool operator==(const AppProfile&, const AppProfile&) = default;
};

class Settings : public Observable {
public:
    static Settings& shared();
    Settings();

private:
    platform::SettingsStore& store;
    /// A switch whose assignment notifies, sets, then writes its key.
    Observed<bool> persisted(const char* key);

public:
    Observed<bool> enabled;
    Observed<bool> showConsole;
    Observed<bool> dockLeft;
    Observed<bool> showSystemKeys;
    Observed<bool> onboarded;

    const double longPress = 0.3;
    const platform::Button mouseNextButton = platform::Button::back;
    const platform::Button mousePrevButton = platform::Button::forward;
    /// The profile in use: the built-in one until Profiles puts the chosen one in use, which it
    /// announces as a change of the store (tests may swap in another).
    AppProfile profile = AppProfile::builtIn();
};

}  // namespace zembrin
