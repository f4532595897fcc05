// Where each gesture touches the phone's picture, computed in one place for the
// gestures and for the overlay that shows the user those points; and the
// overlay's owner, which keeps it over the picture while it is wanted.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Observable.h"
#include "Settings.h"
#include "platform/Platform.h"

namespace zembrin {

namespace Touch {
using platform::Point;
using platform::Rect;

/// The point kept on the picture, whatever the profile says: a touch on the black bars reaches no control.
Point inside(const Rect& picture, Point p);
/// Where a profile fraction touches the picture.
Point at(const Rect& picture, Point fraction);

/// A finger's way from landing to lifting.
struct Path {
    Point from, to;
    friend bool operator==(const Path&, const Path&) = default;
};
/// A drag swipe: direction +1 the next episode, -1 the previous one. Going up the
/// finger starts at the profile's swipe start; going down, at its mirror image.
Path swipe(const AppProfile& profile, const Rect& picture, double direction);
/// A seek: pressed at the progress bar's middle and moved by one seek (direction +1 forward, -1 back).
Path seek(const AppProfile& profile, const Rect& picture, double direction);
/// How far one seek moves the finger: the bar's share of one seek, of the picture's width.
double seekSpan(const AppProfile& profile, const Rect& picture);
/// Where a scroll swipe parks the cursor when it is not on the picture.
Point scrollPark(const Rect& picture);

/// What a drag swipe needs to turn exactly one page on any phone, also over a slow link.
namespace fling {
/// ViewPager turns on distance alone past 60 % of the page plus its 16 dp slop: about 0.62 of the picture.
inline constexpr double minTravel = 0.65;
/// The finger lands above the progress bar (and, going back, below the status bar).
inline constexpr double maxStart = 0.80;
/// Android's velocity tracker reads a gap over 40 ms as a stop; a moment of jitter must not reach it.
inline constexpr double maxStepInterval = 0.025;
/// The mirroring program queues at most 60 control messages and drops the rest, the lift among them.
inline constexpr int64_t maxSteps = 40;
/// Pictures per second: twice ViewPager's 400 dp/s on a phone 900 dp high.
inline constexpr double minSpeed = 0.9;
}  // namespace fling
/// Why a drag swipe of this profile might not turn a page, and the field to blame; nothing when it is sound.
struct FlingProblem {
    const char* field;
    std::string what;
};
std::optional<FlingProblem> flingProblem(const AppProfile& profile);

/// Every point a gesture of this profile touches on this picture.
struct Marks {
    Point play, clean, hold;
    Path seekBack, seekForward;
    Point barLeft, barRight;  // the progress bar's ends as the profile places them
    Path next, previous;      // drag swipes
    Point scroll;             // scroll swipes: the parked cursor
    friend bool operator==(const Marks&, const Marks&) = default;
};
Marks marks(const AppProfile& profile, const Rect& picture);
}  // namespace Touch

/// Owns the overlay that marks the touch points over the phone's picture. It
/// follows with the console's timer, hides when the mirroring window is not in
/// front, and is redrawn by its view from the profile the gestures use (the
/// calibration's draft while the user calibrates, when it shows too).
class TouchPoints : public Observable {
public:
    static TouchPoints& shared();

    /// The user wants the marks shown (the menu's toggle, --show-points); for this run.
    Observed<bool> shown{*this, false};
    /// The phone's picture in the overlay's own coordinates (origin at its top-left corner, y down).
    Observed<platform::Rect> picture{*this, {}};
    /// The overlay window, made the first time it shows.
    std::unique_ptr<platform::PanelWindow> overlay;

    /// Switches the marks on or off, at once.
    void show(bool on);
    /// One placement step: covers the phone's picture and shows, or hides.
    void reposition();
    /// Hides the overlay.
    void hide();
};

}  // namespace zembrin
