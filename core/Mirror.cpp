/*
 * Finds the mirroring program's window and works out where the phone's picture lies inside it.
 * locate is the centre: it takes the first running copy, prefers its focused window, falls back to
 * its main one, and records the window's ratio on the first look. picture then fits the profile's
 * ratio, or else the recorded one, into the current frame. MirrorState repeats this on program
 * notices, so that a window is measured early, and publishes whether the program runs and is in
 * front.
 */
#include "Mirror.h"

#include <algorithm>
#include <cmath>

#include "Context.h"
#include "Settings.h"

namespace zembrin {

using platform::Rect;

namespace Mirror {

std::optional<platform::RunningProgram> app() {
    auto apps = os().programs.runningCopies(programId);
    if (apps.empty()) return std::nullopt;
    return apps.front();
}

bool isFront() {
    auto front = os().programs.frontProgram();
    if (!front || !front->programId) return false;
    return *front->programId == programId;
}

namespace {
// Both sides must exceed the floor: with a floor of 50, a 50 × 800 window fails.
bool aboveFloor(const Rect& frame) { return frame.width() > sizeFloor && frame.height() > sizeFloor; }
}  // namespace

std::optional<Located> focusedWindow(platform::ProcessId pid) {
    auto& windows = os().windows;
    auto window = windows.focusedWindow(pid);
    if (!window) return std::nullopt;
    auto place = windows.place(*window);
    if (!place || !place->shown || !aboveFloor(place->frame)) return std::nullopt;
    return Located{place->frame, *window, pid};
}

std::optional<Located> mainWindow(platform::ProcessId pid) {
    auto& windows = os().windows;
    std::optional<Located> best;
    // Front to back: a later window must be strictly better to win.
    for (platform::WindowId window : windows.windowsOf(pid)) {
        auto place = windows.place(window);
        if (!place || !place->shown) continue;
        const Rect& frame = place->frame;
        const double area = frame.width() * frame.height();
        // Written as a negation so that an area that is not a number is skipped too.
        if (!(area > 0)) continue;
        if (best) {
            const bool above = aboveFloor(frame), bestAbove = aboveFloor(best->frame);
            const double bestArea = best->frame.width() * best->frame.height();
            // Clearing the floor outranks area: an 800 × 40 strip covers 32000 and a 60 × 60
            // window only 3600, yet the window wins. When both are on the same side of the floor,
            // equal areas keep the earlier one, which is further in front.
            if (above != bestAbove ? !above : area <= bestArea) continue;
        }
        best = Located{frame, window, pid};
    }
    return best;
}

std::optional<Located> locate() {
    auto running = os().programs.runningCopies(programId);
    auto& pictures = PhonePictures::shared();
    // Runs before the empty check, so when no copy is left the recorded ratios are all dropped.
    pictures.keepOnly(running);
    if (running.empty()) return std::nullopt;
    const platform::ProcessId pid = running.front().pid;
    auto found = focusedWindow(pid);
    if (!found) found = mainWindow(pid);
    // Every look at the window counts as seeing it, so the ratio kept is the one it opened with.
    if (found) pictures.firstAspect(*found);
    return found;
}

std::optional<Rect> frame() {
    auto found = locate();
    if (!found) return std::nullopt;
    return found->frame;
}

Rect fitAspect(const Rect& frame, double aspect) {
    // The negated test also catches a ratio that is not a number; the size checks keep the
    // divisions below away from zero.
    if (!(aspect > 0) || !std::isfinite(aspect) || frame.width() <= 0 || frame.height() <= 0) return frame;
    // For a ratio of 0.5, a 400 × 600 frame (0.67) is too wide: the picture becomes 300 × 600,
    // moved in by 50. A 300 × 800 frame (0.375) is too tall: it becomes 300 × 600, moved down by
    // 100.
    if (frame.width() / frame.height() > aspect) {  // too wide: bars left and right
        const double width = frame.height() * aspect;
        return {{frame.minX() + (frame.width() - width) / 2, frame.minY()}, {width, frame.height()}};
    }
    const double height = frame.width() / aspect;  // too tall: bars above and below
    return {{frame.minX(), frame.minY() + (frame.height() - height) / 2}, {frame.width(), height}};
}

Rect picture(const Located& mirror) {
    double aspect = Settings::shared().profile.pictureAspect;
    // Without a ratio in the profile, the recorded one applies; the current frame's own ratio
    // would include the black bars after a resize.
    if (!(aspect > 0)) aspect = PhonePictures::shared().firstAspect(mirror);
    return fitAspect(mirror.frame, aspect);
}

std::optional<Rect> picture() {
    auto found = locate();
    if (!found) return std::nullopt;
    return picture(*found);
}

bool isRunning(platform::ProcessId pid) {
    auto running = os().programs.runningCopies(programId);
    return std::any_of(running.begin(), running.end(), [pid](const auto& app) { return app.pid == pid; });
}

}  // namespace Mirror

PhonePictures& PhonePictures::shared() { return Context::current().service<PhonePictures>(); }

double PhonePictures::firstAspect(const Mirror::Located& window) {
    const platform::Size& size = window.frame.size;
    // Zero makes fitAspect return the frame unchanged, and since nothing is recorded, the window
    // can still be measured once it has a size.
    if (!(size.width > 0 && size.height > 0)) return 0;
    // An existing entry is left as it is: a window first seen at 300 × 600 still answers 0.5 after
    // being resized to 600 × 600.
    return aspects_.try_emplace({window.pid, window.window}, size.width / size.height).first->second;
}

void PhonePictures::keepOnly(const std::vector<platform::RunningProgram>& running) {
    std::erase_if(aspects_, [&running](const auto& entry) {
        return std::none_of(running.begin(), running.end(),
                            [&entry](const auto& app) { return app.pid == entry.first.first; });
    });
}

MirrorState& MirrorState::shared() { return Context::current().service<MirrorState>(); }

void MirrorState::start() {
    auto self = Context::current().weak<MirrorState>();
    for (auto name : {platform::ProgramNotice::frontChanged, platform::ProgramNotice::programStarted,
                      platform::ProgramNotice::programEnded}) {
        os().programs.watch(name, [self] {
            if (auto state = self.lock()) state->refresh();
        });
    }
    // The notices report only later changes, so the state at launch has to be read once here.
    refresh();
}

void MirrorState::refresh() {
    auto running = os().programs.runningCopies(Mirror::programId);
    // A closed window's id may come back on a new one, which must be measured afresh.
    PhonePictures::shared().keepOnly(running);
    // A window that has just appeared still has the phone's ratio: note it before anyone resizes it.
    if (!running.empty()) Mirror::locate();
    isRunning = !running.empty();
    bool front = Mirror::isFront();
    // Assigning notifies observers even when the value is the same, so an unchanged front state
    // stops here and the callback runs on flips alone.
    if (front == isFront.get()) return;
    isFront = front;
    // Called last, so the callback already reads the new isRunning and isFront.
    if (onFrontChange) onFrontChange(front);
}

}  // namespace zembrin
