#include <algorithm>
#include <cmath>

#include "Console.h"
#include "Context.h"
#include "Mirror.h"
#include "Settings.h"
#include "TouchPoints.h"

namespace zembrin {

using platform::Rect;

// ConsoleController::shared() is defined next to the model.

void ConsoleController::setup() {
    // The backend builds the panel non-activating, floating, never key, on
    // every workspace, with the console view as its content; it starts hidden.
    if (!panel) panel = os().windowing.createConsolePanel(initialContentRect);
}

void ConsoleController::frontChanged(bool front) {
    // Always drop the old timer first, so two calls with true leave one timer.
    if (followTimer) {
        followTimer->stop();
        followTimer.reset();
    }
    if (!front) {
        if (panel) panel->hidePanel();
        TouchPoints::shared().hide();
        return;
    }
    model->active = true;
    model->scheduleIdle();
    reposition();
    auto self = Context::current().weak<ConsoleController>();
    followTimer = os().loop.repeatEvery(followInterval, [self] {
        if (auto controller = self.lock()) controller->reposition();
    });
}

void ConsoleController::reposition() {
    // The touch-point overlay follows the window on the same ticks.
    TouchPoints::shared().reposition();
    if (!panel) return;
    auto hide = [this] { panel->hidePanel(); };
    if (!Settings::shared().showConsole) return hide();
    if (!MirrorState::shared().isFront) return hide();
    auto mirror = Mirror::frame();
    if (!mirror) return hide();

    const platform::Size size = panel->contentSize();
    const double w = size.width, h = size.height;

    double x = Settings::shared().dockLeft ? mirror->minX() - sideGap - w : mirror->maxX() + sideGap;
    double y = mirror->maxY() - h;  // bottoms level

    // The display that shows the window's centre, else the one with keyboard focus.
    const platform::Point centre{mirror->midX(), mirror->midY()};
    std::optional<Rect> workArea;
    for (const auto& display : os().displays.all()) {
        if (display.frame.contains(centre)) {
            workArea = display.workArea;
            break;
        }
    }
    if (!workArea)
        if (auto main = os().displays.mainDisplay()) workArea = main->workArea;

    if (workArea) {
        // The right and top margins last: a panel that does not fit ends at them.
        x = std::min(workArea->maxX() - w - screenMargin, std::max(x, workArea->minX() + screenMargin));
        y = std::max(workArea->minY() + screenMargin, std::min(y, workArea->maxY() - h - screenMargin));
    }

    const Rect target{{std::round(x), std::round(y)}, size};  // std::round: halves away from zero
    if (panel->frame() != target) panel->setFrame(target);
    if (!panel->isVisible()) panel->showPanel();
}

}  // namespace zembrin
