// Calibrating the touch points on the phone itself: the user drags the marks
// over the mirroring window, tries each gesture at the new places with the pad
// keys, and saves the result as a profile file. This is the draft, the rules a
// handle obeys, and the save; the overlay only draws a snapshot of it and sends
// the user's drags and clicks back here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Console.h"
#include "Observable.h"
#include "Settings.h"
#include "TouchPoints.h"
#include "platform/Platform.h"

namespace zembrin {

/// A mark the user can drag while calibrating.
enum class Handle : uint8_t { play, clean, hold, bar, barLeft, barRight, swipeStart, swipeEnd };
inline constexpr Handle allHandles[] = {Handle::play,    Handle::clean,    Handle::hold,       Handle::bar,
                                        Handle::barLeft, Handle::barRight, Handle::swipeStart, Handle::swipeEnd};

namespace Calibrate {
using platform::Point;
using platform::Rect;

/// Fractions are kept to this many steps of the picture: finer than a pixel on any phone, and short in the file.
inline constexpr double steps = 10000;
/// The progress bar's ends stay at least this far apart, so a seek always moves.
inline constexpr double minBarWidth = 0.05;

/// The handle's label on the overlay.
const char* label(Handle handle);
/// Where the handle sits: the very point its gesture touches, taken from the gestures' own marks.
Point where(const Touch::Marks& marks, Handle handle);
/// The profile with the handle dragged to `at` (the overlay's coordinates), kept on the picture.
/// The bar's line moves the bar up and down; its ends move along it too. The swipe's start moves
/// with its end held where it was; the end changes only how far the finger travels.
AppProfile moved(AppProfile profile, Handle handle, const Rect& picture, Point at);
/// Whether the fling rules blame this handle for the profile's drag swipe.
bool broken(const AppProfile& profile, Handle handle);
/// The base profile with the fields a calibration places taken from the draft.
AppProfile placed(AppProfile base, const AppProfile& draft);
}  // namespace Calibrate

class Calibration : public Observable {
public:
    static Calibration& shared();
    /// The name offered when the profile in use is the built-in one.
    static constexpr std::string_view defaultName = "我的手机";
    /// How long "试一下" keeps the hold point pressed.
    static constexpr double holdTrial = 1.0;

    /// Where every gesture and mark takes its points from: the draft while calibrating, else the profile in use.
    static const AppProfile& profile();

    /// Receives each message for the user (one line); standard error when empty.
    std::function<void(const std::string&)> report;

    /// Starts on the mirroring window in front: false, after saying so, when there is none.
    bool start();
    bool active() const { return active_; }
    const AppProfile& draft() const { return draft_; }
    /// The last handle dragged (what "试一下" tries).
    Handle current() const { return current_; }
    /// What the overlay's bar says: the last problem, or empty.
    const std::string& message() const { return message_; }
    /// A name is being asked for; each new question has a new number.
    bool asking() const { return asking_; }
    int question() const { return question_; }
    /// The name the question offers: the profile's file it came from, else defaultName.
    std::string suggestedName() const;

    /// Moves a handle to a point of the overlay (see Calibrate::moved).
    void drag(Handle handle, platform::Point at);
    /// "试一下": plays the gesture of the last handle dragged, at the draft's points.
    void tryOut();
    /// Whether a pad key's swipe may play: not while the draft breaks the fling rules (then says why).
    bool allowsSwipe();
    /// "保存" or Enter: asks for a name, unless the draft cannot be saved (then says why).
    void askName();
    /// The name asked for was not given: calibration goes on.
    void declineName();
    /// Writes the profile file and puts it in use; false (calibration stays open) when it could not.
    bool save(const std::string& name);
    /// "取消" or Esc: nothing is written, the marks go back to the profile in use.
    void cancel();

private:
    void say(const std::string& message);
    /// A problem the overlay shows until the next drag, said on standard error too.
    void complain(const std::string& message);
    void end();

    bool active_ = false;
    AppProfile draft_;
    std::string origin_;  // the profile in use at the start
    Handle current_ = Handle::play;
    std::string message_;
    bool asking_ = false;
    int question_ = 0;
};

}  // namespace zembrin
