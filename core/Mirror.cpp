#include "Mirror.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Context.h"
#include "Settings.h"

namespace zembrin {

using platform::Rect;

namespace Mirror {

std::optional<platform::RunningApplication> app() {
    auto apps = os().workspace.runningApplications(programId);
    if (apps.empty()) return std::nullopt;
    return apps.front();
}

bool isFront() {
    auto front = os().workspace.frontmostApplication();
    if (!front || !front->programId) return false;
    return *front->programId == programId;
}

namespace {
/// The focused (else main) window element of the application, if it answers with one.
std::optional<platform::AXElement> axWindow(platform::ProcessId pid) {
    auto& ax = os().accessibility;
    auto application = ax.createApplication(pid);
    std::optional<platform::AXValue> window;
    if (ax.copyAttributeValue(application, platform::ax_attribute::focusedWindow, window) !=
        platform::ax_error::success) {
        window.reset();
        if (ax.copyAttributeValue(application, platform::ax_attribute::mainWindow, window) !=
            platform::ax_error::success)
            return std::nullopt;
    }
    if (!window || ax.typeId(*window) != ax.elementTypeId()) return std::nullopt;
    const auto* element = std::get_if<platform::AXElement>(&*window);
    if (!element) return std::nullopt;
    return *element;
}

/// A window element's position and size, if larger than the floor.
std::optional<Rect> elementFrame(const platform::AXElement& element) {
    auto& ax = os().accessibility;
    std::optional<platform::AXValue> position, size;
    if (ax.copyAttributeValue(element, platform::ax_attribute::position, position) != platform::ax_error::success)
        return std::nullopt;
    if (ax.copyAttributeValue(element, platform::ax_attribute::size, size) != platform::ax_error::success)
        return std::nullopt;
    if (!position || !size) return std::nullopt;

    // A value that cannot be read leaves its zeros, which the floor then rejects.
    platform::Point origin;
    platform::Size extent;
    ax.valueGetValue(*position, platform::AXValueType::point, &origin);
    ax.valueGetValue(*size, platform::AXValueType::size, &extent);
    if (extent.width > sizeFloor && extent.height > sizeFloor) return Rect{origin, extent};
    return std::nullopt;
}
}  // namespace

std::optional<Rect> axFrame(platform::ProcessId pid) {
    auto window = axWindow(pid);
    if (!window) return std::nullopt;
    return elementFrame(*window);
}

namespace {
// A number that is exactly an integer within the given range, else nothing.
std::optional<int64_t> exactInteger(const platform::WindowValue& value, double lo, double hi) {
    if (auto i = std::get_if<int64_t>(&value.value)) {
        if (*i < lo || *i > hi) return std::nullopt;
        return *i;
    }
    if (auto d = std::get_if<double>(&value.value)) {
        if (!std::isfinite(*d) || *d != std::trunc(*d) || *d < lo || *d > hi) return std::nullopt;
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}
}  // namespace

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
        auto layerNumber = exactInteger(layer->second, -1e18, 1e18);
        if (!layerNumber || *layerNumber != 0) continue;

        auto bounds = window.find(platform::window_key::bounds);
        if (bounds == window.end()) continue;
        auto dictionary = std::get_if<std::shared_ptr<const platform::WindowDictionary>>(&bounds->second.value);
        if (!dictionary || !*dictionary) continue;
        auto rect = platform::rectFromDictionary(**dictionary);
        if (!rect) continue;

        double area = rect->width() * rect->height();
        if (area > bestArea) {
            best = rect;
            bestArea = area;
        }
    }
    return best;
}

std::optional<Located> locate() {
    auto running = os().workspace.runningApplications(programId);
    auto& pictures = PhonePictures::shared();
    pictures.keepOnly(running);
    if (running.empty()) return std::nullopt;
    const platform::ProcessId pid = running.front().processIdentifier;
    std::optional<Located> found;
    if (auto window = axWindow(pid))
        if (auto rect = elementFrame(*window)) found = Located{*rect, *window, pid};
    if (!found)
        if (auto rect = windowListFrame(pid)) found = Located{*rect, {pid, 0}, pid};
    // Every look at the window counts as seeing it, so the ratio kept is the one it opened with.
    if (found) pictures.firstAspect(found->window, found->frame.size);
    return found;
}

std::optional<Rect> frame() {
    auto found = locate();
    if (!found) return std::nullopt;
    return found->frame;
}

Rect fitAspect(const Rect& frame, double aspect) {
    if (!(aspect > 0) || !std::isfinite(aspect) || frame.width() <= 0 || frame.height() <= 0) return frame;
    if (frame.width() / frame.height() > aspect) {  // too wide: bars left and right
        const double width = frame.height() * aspect;
        return {{frame.minX() + (frame.width() - width) / 2, frame.minY()}, {width, frame.height()}};
    }
    const double height = frame.width() / aspect;  // too tall: bars above and below
    return {{frame.minX(), frame.minY() + (frame.height() - height) / 2}, {frame.width(), height}};
}

Rect picture(const Located& mirror) {
    double aspect = Settings::shared().profile.pictureAspect;
    if (!(aspect > 0)) aspect = PhonePictures::shared().firstAspect(mirror.window, mirror.frame.size);
    return fitAspect(mirror.frame, aspect);
}

std::optional<Rect> picture() {
    auto found = locate();
    if (!found) return std::nullopt;
    return picture(*found);
}

bool isRunning(platform::ProcessId pid) {
    auto running = os().workspace.runningApplications(programId);
    return std::any_of(running.begin(), running.end(), [pid](const auto& app) { return app.processIdentifier == pid; });
}

}  // namespace Mirror

PhonePictures& PhonePictures::shared() { return Context::current().service<PhonePictures>(); }

double PhonePictures::firstAspect(const platform::AXElement& window, const platform::Size& size) {
    if (!(size.width > 0 && size.height > 0)) return 0;
    return aspects_.try_emplace({window.pid, window.id}, size.width / size.height).first->second;
}

void PhonePictures::keepOnly(const std::vector<platform::RunningApplication>& running) {
    std::erase_if(aspects_, [&running](const auto& entry) {
        return std::none_of(running.begin(), running.end(),
                            [&entry](const auto& app) { return app.processIdentifier == entry.first.first; });
    });
}

MirrorState& MirrorState::shared() { return Context::current().service<MirrorState>(); }

void MirrorState::start() {
    auto self = Context::current().weak<MirrorState>();
    for (auto name : {platform::WorkspaceNotification::didActivateApplication,
                      platform::WorkspaceNotification::didLaunchApplication,
                      platform::WorkspaceNotification::didTerminateApplication}) {
        os().workspace.addObserver(name, [self] {
            if (auto state = self.lock()) state->refresh();
        });
    }
    refresh();
}

void MirrorState::refresh() {
    auto running = os().workspace.runningApplications(Mirror::programId);
    // A closed window's id may come back on a new one, which must be measured afresh.
    PhonePictures::shared().keepOnly(running);
    // A window that has just appeared still has the phone's ratio: note it before anyone resizes it.
    if (!running.empty()) Mirror::locate();
    isRunning = !running.empty();
    bool front = Mirror::isFront();
    if (front == isFront.get()) return;
    isFront = front;
    if (onFrontChange) onFrontChange(front);
}

}  // namespace zembrin
