/*
 * Turns a profile's fractions into points on the phone's picture, judges whether a drag swipe can
 * turn a page, and keeps an overlay placed over the picture. The gesture points rest on one
 * conversion from fraction to clamped point, and the marks are gathered from the same functions,
 * so the two agree. The overlay is driven by a repeatable step that reads the user's wish, the
 * mirroring window and its picture afresh, then moves, shows or hides the panel.
 */
#include "TouchPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Calibration.h"
#include "Context.h"
#include "Mirror.h"

namespace zembrin {

namespace Touch {

// The last pixel kept is one short of the far edge: a picture spanning x 100 to 500 keeps x within
// 100 to 499. The inner max holds the upper bound at or above the lower one when the picture is
// under a pixel wide or high, as std::clamp requires.
Point inside(const Rect& picture, Point p) {
    return {std::clamp(p.x, picture.minX(), std::max(picture.minX(), picture.maxX() - 1)),
            std::clamp(p.y, picture.minY(), std::max(picture.minY(), picture.maxY() - 1))};
}

Point at(const Rect& picture, Point fraction) {
    return inside(picture,
                  {picture.minX() + fraction.x * picture.width(), picture.minY() + fraction.y * picture.height()});
}

Path swipe(const AppProfile& profile, const Rect& picture, double direction) {
    // With nextDirection -1, direction +1 gives a negative sign and the finger moves up. On a
    // picture 1000 high from y 0, start 0.80 and travel 0.66 run from 800 to 140; the previous
    // episode runs from 200 to 860.
    const double sign = profile.nextDirection * direction;
    Point start = profile.swipeStart;
    if (sign > 0) start.y = 1 - start.y;
    const Point from = at(picture, start);
    const Point to = inside(picture, {from.x, from.y + (sign > 0 ? 1 : -1) * profile.swipeTravel * picture.height()});
    return {from, to};
}

double seekSpan(const AppProfile& profile, const Rect& picture) {
    // On a picture 400 wide, a bar from 0.04 to 0.92 is 352 long, so 5 s of a 38 s episode move
    // the finger about 46.
    return (profile.barRight - profile.barLeft) * picture.width() * profile.seekSeconds / profile.episodeSecs;
}

Path seek(const AppProfile& profile, const Rect& picture, double direction) {
    const Point from = at(picture, {0.5, profile.barY});
    return {from, inside(picture, {from.x + direction * seekSpan(profile, picture), from.y})};
}

Point scrollPark(const Rect& picture) { return {picture.midX(), picture.minY() + 0.55 * picture.height()}; }

namespace {
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
}  // namespace

// The first failing check is the one returned, so a profile with several problems shows them one
// at a time. Scroll swipes pass unchecked.
std::optional<FlingProblem> flingProblem(const AppProfile& p) {
    using namespace fling;
    if (p.swipeStyle != SwipeStyle::drag) return std::nullopt;
    if (p.swipeTravel < minTravel)
        return FlingProblem{"swipeTravel", number(p.swipeTravel) + " is under " + number(minTravel) +
                                               ": a page must turn on the distance alone when a slow link "
                                               "loses the fling"};
    if (p.swipeStart.y > maxStart)
        return FlingProblem{"swipeStart", "y " + number(p.swipeStart.y) + " is below " + number(maxStart) +
                                              ": the finger must land above the progress bar"};
    // The tiny tolerance lets a start equal to the travel pass despite rounding. The mirrored
    // swipe needs the same room, so one check serves both directions.
    if (p.swipeStart.y < p.swipeTravel - 1e-9)
        return FlingProblem{"swipeStart", "y " + number(p.swipeStart.y) + " leaves less room than swipeTravel (" +
                                              number(p.swipeTravel) + "): the finger would run off the picture"};
    if (p.steps > maxSteps)
        return FlingProblem{"steps", number(static_cast<double>(p.steps)) + " moves is over " +
                                         number(static_cast<double>(maxSteps)) +
                                         ": the mirroring program could drop the lift"};
    if (p.stepInterval > maxStepInterval)
        return FlingProblem{"stepInterval", number(p.stepInterval) + " s between moves is over " +
                                                number(maxStepInterval) +
                                                " s: the phone could read a pause as the finger stopping"};
    // 20 steps of 0.015 s take 0.3 s, so a travel of 0.66 gives 2.2 pictures per second.
    const double seconds = static_cast<double>(std::max<int64_t>(p.steps, 1)) * p.stepInterval;
    if (p.swipeTravel / seconds < minSpeed)
        return FlingProblem{"stepInterval", "the finger moves " + number(p.swipeTravel / seconds) +
                                                " of the picture per second, under " + number(minSpeed) +
                                                ": too slow for a fling"};
    return std::nullopt;
}

Marks marks(const AppProfile& profile, const Rect& picture) {
    Marks m;
    m.play = at(picture, profile.playPoint);
    m.clean = at(picture, profile.cleanPoint);
    m.hold = at(picture, profile.holdPoint);
    m.seekBack = seek(profile, picture, -1);
    m.seekForward = seek(profile, picture, +1);
    m.barLeft = at(picture, {profile.barLeft, profile.barY});
    m.barRight = at(picture, {profile.barRight, profile.barY});
    m.next = swipe(profile, picture, +1);
    m.previous = swipe(profile, picture, -1);
    m.scroll = scrollPark(picture);
    return m;
}

}  // namespace Touch

TouchPoints& TouchPoints::shared() { return Context::current().service<TouchPoints>(); }

void TouchPoints::show(bool on) {
    shown = on;
    reposition();
}

void TouchPoints::hide() {
    // The panel object is kept, so the next showing reuses it.
    if (overlay && overlay->isVisible()) overlay->hidePanel();
}

void TouchPoints::reposition() {
    // Calibration brings the marks up even while the user's own switch is off.
    const bool wanted = shown || Calibration::shared().active();
    if (!wanted || !MirrorState::shared().isFront) return hide();
    auto mirror = Mirror::locate();
    if (!mirror) return hide();
    const platform::Rect phone = Mirror::picture(*mirror);
    // Put as a negated test so that a NaN size hides the overlay too.
    if (!(phone.width() >= 1 && phone.height() >= 1)) return hide();

    // Whole pixels around the picture; the picture keeps its exact place inside.
    const double left = std::floor(phone.minX()), top = std::floor(phone.minY());
    // A picture from x 10.4 to 410.6 gets a panel at 10, 401 wide, and starts at 0.4 inside it.
    const platform::Size size{std::ceil(phone.maxX()) - left, std::ceil(phone.maxY()) - top};
    const platform::Rect local{{phone.minX() - left, phone.minY() - top}, phone.size};
    // Assigned only on a real change, because an assignment notifies the observers.
    if (picture.get() != local) picture = local;

    const platform::Rect target{{left, top}, size};
    if (!overlay) overlay = os().windowing.createTouchOverlay(target);
    // The frame is set before the panel is shown, so it does not appear at its old place first.
    if (overlay->frame() != target) overlay->setFrame(target);
    if (!overlay->isVisible()) overlay->showPanel();
}

}  // namespace zembrin
