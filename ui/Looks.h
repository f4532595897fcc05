// What each view shows, as small pure functions of the model and the settings:
// opacities, scales, bold captions, texts, ring and step marks. The widgets paint
// from these and animate towards them; the tests check them without rendering.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Calibration.h"
#include "Console.h"
#include "Settings.h"
#include "platform/Platform.h"

namespace zembrin::ui {

/// The named colours the views use; `Palette` resolves them for light or dark.
enum class Tone { primary, secondary, tertiary, accent, green };

/// An animation: how long it runs and how it eases. A zero duration jumps.
struct Motion {
    enum class Curve { linear, easeOut };
    double duration = 0;
    Curve curve = Curve::easeOut;
    friend bool operator==(const Motion&, const Motion&) = default;
};

namespace motion {
/// Arrow and centre buttons lighting up or going dark.
inline constexpr Motion keyPress{0.08, Motion::Curve::easeOut};
/// The card fading to its idle opacity and back.
inline constexpr Motion cardFade{0.2, Motion::Curve::easeOut};
/// The shortcut list and its button's circle.
inline constexpr Motion listToggle{0.15, Motion::Curve::easeOut};
/// The onboarding step marks (the toolkit's default ease-out).
inline constexpr Motion stepMarks{0.35, Motion::Curve::easeOut};
/// The progress ring fills linearly over the long-press threshold.
inline Motion ringFill(const Settings& settings) { return {settings.longPress, Motion::Curve::linear}; }
/// Whatever else changes does so at once.
inline constexpr Motion instant{0, Motion::Curve::linear};
}  // namespace motion

// ------------------------------------------------------------------- pad

struct ArrowLook {
    bool lit = false;          // pressed or held (a glow does not count)
    double fillOpacity = 0;    // of primary: 0.24 lit, else 0.001 so the circle still takes clicks
    double scale = 1;          // 0.9 lit
    bool ringRunning = false;  // lit left or right arrow: the long-press ring fills
    friend bool operator==(const ArrowLook&, const ArrowLook&) = default;
};

struct CenterLook {
    bool lit = false;  // pressed as play (neither hold nor glow counts)
    double fillOpacity = 0.1;
    double shadowOpacity = 0.2;
    double scale = 1;
    friend bool operator==(const CenterLook&, const CenterLook&) = default;
};

struct CaptionLook {
    std::string text;
    bool bold = false;
    Tone tone = Tone::secondary;
    friend bool operator==(const CaptionLook&, const CaptionLook&) = default;
};

struct SideCaptionLook {
    std::string title;
    std::string hint;
    bool bold = false;
    Tone tone = Tone::secondary;  // of the title; the hint is always tertiary
    friend bool operator==(const SideCaptionLook&, const SideCaptionLook&) = default;
};

struct PadLook {
    std::array<ArrowLook, 4> arrows;  // up, down, left, right
    CenterLook center;
    CaptionLook top;     // "上一集"
    CaptionLook bottom;  // "下一集"
    SideCaptionLook left;
    SideCaptionLook right;

    const ArrowLook& arrow(PadKey key) const { return arrows.at(static_cast<std::size_t>(key)); }
    friend bool operator==(const PadLook&, const PadLook&) = default;
};

PadLook padLook(const ConsoleModel& model);

// --------------------------------------------------------------- console

struct ConsoleLook {
    double cardOpacity = 1;  // 0.6 while idle
    double padOpacity = 1;   // 0.35 while interception is off
    bool padTakesMouse = true;
    bool switchOn = true;
    std::string appName;  // "· " and the profile's name
    Tone cleanTone = Tone::secondary;
    bool showListButton = true;
    double listButtonFill = 0.07;  // of primary: 0.2 while the list is open
    bool showList = false;
    friend bool operator==(const ConsoleLook&, const ConsoleLook&) = default;
};

ConsoleLook consoleLook(const ConsoleModel& model, const Settings& settings);

// ------------------------------------------------------------ onboarding

struct MarkLook {
    double width = 8;     // 22 for the current mark
    bool filled = false;  // accent; otherwise primary at 0.15
    friend bool operator==(const MarkLook&, const MarkLook&) = default;
};

struct OnboardingLook {
    enum class Picture { settingsRow, phone, swipeHint, checkmark };
    std::array<MarkLook, 3> marks;
    Picture picture = Picture::settingsRow;
    std::string title;
    std::string button;
    bool prominent = true;  // filled in the accent colour; the skip button is plain
    std::string notice;     // what to do when the mirroring program cannot be opened; empty: none
};

/// The page for a step from 0 to 3 (clamped); mirrorMissing: opening the mirroring program found nothing.
OnboardingLook onboardingLook(int step, bool mirrorMissing = false);

// ---------------------------------------------------------- touch points

struct TouchMarkLook {
    enum class Shape {
        spot,   // a ring around the point a click or a press touches
        line,   // the progress bar as the profile places it
        arrow,  // a finger's way: a dot where it lands, a head where it lifts
    };
    enum class Hue { touch, bar, seek, swipe };
    /// Where the label sits against `labelAt`: centred across it with its top edge there (below)
    /// or its bottom edge there (above), or with its left edge there, centred up and down (beside).
    /// The painter keeps it on the picture.
    enum class Side { below, above, beside };

    Shape shape = Shape::spot;
    Hue hue = Hue::touch;
    platform::Point at;  // spot: its centre; line and arrow: where it starts
    platform::Point to;  // line and arrow: where it ends
    std::string label;
    platform::Point labelAt;
    Side side = Side::below;
    friend bool operator==(const TouchMarkLook&, const TouchMarkLook&) = default;
};

/// The marks over the phone's picture (in the overlay's coordinates, points), each centred on
/// the pixel its touch lands on at this many pixels per point: play, clear screen, hold, the
/// bar with one seek either way, and the swipe's path both ways (or, for scroll swipes, where
/// the wheel turns).
std::vector<TouchMarkLook> touchPointsLook(const AppProfile& profile, const platform::Rect& picture,
                                           double pixelsPerPoint = 1);

// ---------------------------------------------------------- calibration

struct HandleLook {
    Handle handle = Handle::play;
    platform::Point at;  // the centre of the pixel its touch lands on
    std::string label;
    bool broken = false;   // the fling rules refuse it: drawn red
    bool current = false;  // dragged last: what "试一下" tries
    friend bool operator==(const HandleLook&, const HandleLook&) = default;
};
/// How far from its centre a handle can be taken, in points.
inline constexpr double handleReach = 14;

/// The handles over the picture, placed by the same marks the gestures use (see touchPointsLook).
std::vector<HandleLook> handlesLook(const AppProfile& profile, const platform::Rect& picture, double pixelsPerPoint,
                                    Handle current);
/// The handle a press at p takes: the nearest within reach, else nothing.
std::optional<Handle> handleAt(const std::vector<HandleLook>& handles, platform::Point p);

/// The bar of buttons at the top of the picture, and the line under it that says what went wrong.
struct CalibrationBarLook {
    enum class Button { tryOut, save, cancel };
    static constexpr std::array<Button, 3> buttons{Button::tryOut, Button::save, Button::cancel};
    platform::Rect bar;
    std::array<platform::Rect, 3> buttonRects;
    std::array<std::string, 3> labels{"试一下", "保存", "取消"};
    std::string hint;     // what the bar says when nothing went wrong
    platform::Rect note;  // where the message goes, under the bar
    friend bool operator==(const CalibrationBarLook&, const CalibrationBarLook&) = default;
};
CalibrationBarLook calibrationBarLook(const platform::Rect& picture, Handle current);

}  // namespace zembrin::ui
