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
/// The Accessibility path ignores windows of this size or less in either dimension.
inline constexpr double sizeFloor = 50;
/// On-screen windows only, desktop elements excluded.
inline constexpr uint32_t windowListOptions =
    platform::window_list_option::onScreenOnly | platform::window_list_option::excludeDesktopElements;

/// The first running copy of the mirroring app, if any.
std::optional<platform::RunningApplication> app();
/// Whether the frontmost application is the mirroring app.
bool isFront();
/// The focused (else main) window's frame through Accessibility, if larger than the floor.
std::optional<platform::Rect> axFrame(platform::ProcessId pid);
/// The largest on-screen layer-0 window of the process in the window list.
std::optional<platform::Rect> windowListFrame(platform::ProcessId pid);
/// The mirror frame in global coordinates, or nothing.
std::optional<platform::Rect> frame();

/// The mirroring window and which window it is (the application element when
/// only the window list knows it).
struct Located {
    platform::Rect frame;
    platform::AXElement window;
    platform::ProcessId pid = 0;
};
std::optional<Located> locate();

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
    double firstAspect(const platform::AXElement& window, const platform::Size& size);
    /// Forgets the windows of copies that no longer run (a new window may reuse an id).
    void keepOnly(const std::vector<platform::RunningApplication>& running);

private:
    std::map<std::pair<platform::ProcessId, uint64_t>, double> aspects_;
};

class MirrorState : public ObservableObject {
public:
    static MirrorState& shared();

    Published<bool> isFront{*this, false};
    Published<bool> isRunning{*this, false};
    /// The last attempt to open the mirroring program found it not installed.
    Published<bool> notInstalled{*this, false};
    /// Called with the new value each time isFront flips.
    std::function<void(bool)> onFrontChange;

    /// Subscribes to the workspace's three application notifications, then refreshes once.
    void start();
    /// Brings both properties up to date; fires onFrontChange on a flip of isFront.
    void refresh();
};

}  // namespace zembrin
