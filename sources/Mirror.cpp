/*
 * Locates the mirroring app's window and keeps a record of whether the app runs and is in front. A
 * frame lookup goes from the bundle identifier to a process id, then asks Accessibility, and falls
 * back to the window list if that yields nothing. The lookups keep no state between calls.
 * MirrorState does: workspace notifications drive its refresh, which repeats the lookups and
 * reports a change of front to one callback.
 */
#include "Mirror.h"

#include <cmath>
#include <limits>

#include "Context.h"

namespace zembrin {

using platform::Rect;

namespace Mirror {

std::optional<platform::RunningApplication> app() {
    auto apps = os().workspace.runningApplications(bundleIdentifier);
    if (apps.empty()) return std::nullopt;
    return apps.front();
}

bool isFront() {
    auto front = os().workspace.frontmostApplication();
    // The frontmost application may carry no identifier, so both levels are checked before the
    // comparison; either one missing counts as not in front.
    if (!front || !front->bundleIdentifier) return false;
    return *front->bundleIdentifier == bundleIdentifier;
}

std::optional<Rect> axFrame(platform::ProcessId pid) {
    auto& ax = os().accessibility;
    auto application = ax.createApplication(pid);
    std::optional<platform::AXValue> window;
    if (ax.copyAttributeValue(application, platform::ax_attribute::focusedWindow, window) !=
        platform::ax_error::success) {
        // Drops whatever the failed query may have left, so the check below sees only the main
        // window's answer.
        window.reset();
        if (ax.copyAttributeValue(application, platform::ax_attribute::mainWindow, window) !=
            platform::ax_error::success)
            return std::nullopt;
    }
    // The type is checked twice: by the platform's own type id, then by the variant alternative,
    // so the attribute queries below get a real element.
    if (!window || ax.typeId(*window) != ax.elementTypeId()) return std::nullopt;
    const auto* element = std::get_if<platform::AXElement>(&*window);
    if (!element) return std::nullopt;

    std::optional<platform::AXValue> position, size;
    if (ax.copyAttributeValue(*element, platform::ax_attribute::position, position) != platform::ax_error::success)
        return std::nullopt;
    if (ax.copyAttributeValue(*element, platform::ax_attribute::size, size) != platform::ax_error::success)
        return std::nullopt;
    if (!position || !size) return std::nullopt;

    // A value that cannot be read leaves its zeros, which the floor then rejects.
    platform::Point origin;
    platform::Size extent;
    ax.valueGetValue(*position, platform::AXValueType::point, &origin);
    ax.valueGetValue(*size, platform::AXValueType::size, &extent);
    // Both sides must exceed the floor of 50: a 50 by 800 window is rejected, a 51 by 51 one
    // passes.
    if (extent.width > sizeFloor && extent.height > sizeFloor) return Rect{origin, extent};
    return std::nullopt;
}

namespace {
// A number that is exactly an integer within the given range, else nothing.
std::optional<int64_t> exactInteger(const platform::WindowValue& value, double lo, double hi) {
    if (auto i = std::get_if<int64_t>(&value.value)) {
        if (*i < lo || *i > hi) return std::nullopt;
        return *i;
    }
    if (auto d = std::get_if<double>(&value.value)) {
        // The finite and range checks come before the cast, because converting a double that does
        // not fit int64_t is undefined. So 7.0 gives 7, while 7.5, NaN and infinity give nothing.
        if (!std::isfinite(*d) || *d != std::trunc(*d) || *d < lo || *d > hi) return std::nullopt;
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}
}  // namespace

// One pass over the list, keeping the largest window that passes the filters. An entry with a
// missing or unreadable key is skipped rather than ending the search.
std::optional<Rect> windowListFrame(platform::ProcessId pid) {
    auto list = os().windowList.copyWindowInfo(windowListOptions, 0);
    if (!list || list->empty()) return std::nullopt;
    // Any entry that is not a text-keyed dictionary means the list cannot be read as one.
    for (const auto& entry : *list)
        if (!entry) return std::nullopt;

    std::optional<Rect> best;
    double bestArea = 0;
    for (const auto& entry : *list) {
        const auto& window = *entry;
        auto owner = window.find(platform::window_key::ownerPID);
        if (owner == window.end()) continue;
        auto ownerPid =
            exactInteger(owner->second, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (!ownerPid || *ownerPid != pid) continue;

        auto layer = window.find(platform::window_key::layer);
        if (layer == window.end()) continue;
        // The bounds stay below the int64_t limit of about 9.2e18, so a layer stored as a double
        // can be converted.
        auto layerNumber = exactInteger(layer->second, -1e18, 1e18);
        if (!layerNumber || *layerNumber != 0) continue;

        auto bounds = window.find(platform::window_key::bounds);
        if (bounds == window.end()) continue;
        auto dictionary = std::get_if<std::shared_ptr<const platform::WindowDictionary>>(&bounds->second.value);
        if (!dictionary || !*dictionary) continue;
        auto rect = platform::rectFromDictionary(**dictionary);
        if (!rect) continue;

        double area = rect->width() * rect->height();
        // Strictly greater, so the earlier of two equal windows wins and one with zero area is
        // never chosen. With areas 10000, 320000 and 320000, the second is returned.
        if (area > bestArea) {
            best = rect;
            bestArea = area;
        }
    }
    return best;
}

std::optional<Rect> frame() {
    auto mirror = app();
    if (!mirror) return std::nullopt;
    if (auto rect = axFrame(mirror->processIdentifier)) return rect;
    return windowListFrame(mirror->processIdentifier);
}

}  // namespace Mirror

MirrorState& MirrorState::shared() { return Context::current().service<MirrorState>(); }

void MirrorState::start() {
    // The observers hold a weak reference, so a notification arriving after the state is gone does
    // nothing, and the subscription does not keep it alive.
    auto self = Context::current().weak<MirrorState>();
    for (auto name : {platform::WorkspaceNotification::didActivateApplication,
                      platform::WorkspaceNotification::didLaunchApplication,
                      platform::WorkspaceNotification::didTerminateApplication}) {
        os().workspace.addObserver(name, [self] {
            if (auto state = self.lock()) state->refresh();
        });
    }
    // Notifications report only later changes; this call picks up an app that is already running
    // or in front.
    refresh();
}

void MirrorState::refresh() {
    isRunning = Mirror::app().has_value();
    bool front = Mirror::isFront();
    // isRunning is already updated here, so a launch or exit that leaves the front unchanged is
    // still recorded, without a callback.
    if (front == isFront.get()) return;
    // Stored before the callback runs, so the callback reads the new value, and a refresh made
    // from inside it finds no flip and does not call it again.
    isFront = front;
    if (onFrontChange) onFrontChange(front);
}

}  // namespace zembrin
