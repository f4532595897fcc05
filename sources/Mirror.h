// Finds the mirroring app, whether it is frontmost, and its window's frame,
// asking the platform afresh on every call; and the observable record of
// whether it runs and is frontmost.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "Observable.h"
#include "platform/Platform.h"

namespace zembrin {

namespace Mirror {
/// The mirroring app's identifier; the X11 backend maps it to a window class.
inline constexpr std::string_view bundleIdentifier = "com.apple.ScreenContinuity";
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
}  // namespace Mirror

class MirrorState : public ObservableObject {
public:
    static MirrorState& shared();

    Published<bool> isFront{*this, false};
    Published<bool> isRunning{*this, false};
    /// Called with the new value each time isFront flips.
    std::function<void(bool)> onFrontChange;

    /// Subscribes to the workspace's three application notifications, then refreshes once.
    void start();
    /// Brings both properties up to date; fires onFrontChange on a flip of isFront.
    void refresh();
};

}  // namespace zembrin
