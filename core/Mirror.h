// Finds the mirroring app, whether it is frontmost, and its window's frame,
// asking the platform afresh on every call; and the observable record of
// whether it runs and is frontmost.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Observable.h"
#include "platform/Platform.h"

namespace zembrin {

namespace Mirror {
/// The mirroring program's identifier among running programs; the backend maps it to its windows (on
/// X11: the mirroring window's class).
inline constexpr std::string_view programId = "mirror";
/// A window this size or less in either dimension is a dialog or a popup rather than the phone:
/// the focused window is passed over for it, and the main window is one larger wherever there is one.
inline constexpr double sizeFloor = 50;

/// The first running copy of the mirroring app, if any.
std::optional<platform::RunningProgram> app();
/// Whether the frontmost application is the mirroring app.
bool isFront();

/// The mirroring window, where it lies, and the copy it belongs to.
struct Located {
    platform::Rect frame;
    platform::WindowId window = 0;
    platform::ProcessId pid = 0;
    friend bool operator==(const Located&, const Located&) = default;
};
/// The copy's focused window, if it is shown and larger than the floor.
std::optional<Located> focusedWindow(platform::ProcessId pid);
/// The copy's main window: its largest shown window, those larger than the floor before any other,
/// and of two alike the one further in front. Nothing when no shown window has an area.
std::optional<Located> mainWindow(platform::ProcessId pid);
/// The first running copy's focused window, else its main window; nothing when it does not run.
std::optional<Located> locate();
/// The mirror frame in global coordinates, or nothing.
std::optional<platform::Rect> frame();

/// The phone's picture inside a located window: the profile's aspect ratio, else the window's when first seen.
platform::Rect picture(const Located& mirror);
/// The phone's picture inside the mirror frame, where every gesture's fractions apply, or nothing.
std::optional<platform::Rect> picture();
/// The largest rectangle of the given width ÷ height centred in frame (the frame itself for a ratio ≤ 0).
platform::Rect fitAspect(const platform::Rect& frame, double aspect);
/// Whether this copy of the mirroring app still runs: a gesture stops posting once its window is gone.
bool isRunning(platform::ProcessId pid);
}  // namespace Mirror

/// The aspect ratio each mirroring window had when first seen. A mirroring
/// program opens its window at the phone's ratio and, when the user resizes it,
/// keeps the picture at that ratio between black bars.
class PhonePictures {
public:
    static PhonePictures& shared();
    /// Records the ratio of a window seen for the first time; answers the ratio it was first seen with.
    double firstAspect(const Mirror::Located& window);
    /// Forgets the windows of copies that no longer run (a new window may reuse an id).
    void keepOnly(const std::vector<platform::RunningProgram>& running);

private:
    std::map<std::pair<platform::ProcessId, platform::WindowId>, double> aspects_;
};

class MirrorState : public Observable {
public:
    static MirrorState& shared();

    Observed<bool> isFront{*this, false};
    Observed<bool> isRunning{*this, false};
    /// The last attempt to open the mirroring program found it not installed.
    Observed<bool> notInstalled{*this, false};
    /// Called with the new value each time isFront flips.
    std::function<void(bool)> onFrontChange;

    /// Watches the three notices about programs, then refreshes once.
    void start();
    /// Brings both properties up to date; fires onFrontChange on a flip of isFront.
    void refresh();
};

}  // namespace zembrin
