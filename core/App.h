// The application shell: start-up and the watchdog, the menu's content as data,
// the icon's geometry, and the permission and launch commands.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace zembrin {

/// The program's icon: a directional pad, four chevrons around a dot, on an
/// 18 × 18-point canvas with y growing downwards. Painters and tests share it.
namespace Glyph {
inline constexpr double canvasSize = 18;
inline constexpr double scale = 18.0 / 16.0;
inline constexpr double lineWidth = 1.4 * scale;  // 1.575
struct Chevron {
    platform::Point from, apex, to;
};
/// Up, down, left, right, in drawing order; round caps and joins, stroked once.
inline constexpr Chevron chevrons[4] = {
    {{6 * scale, 3.8 * scale}, {8 * scale, 1.8 * scale}, {10 * scale, 3.8 * scale}},
    {{6 * scale, 12.2 * scale}, {8 * scale, 14.2 * scale}, {10 * scale, 12.2 * scale}},
    {{3.8 * scale, 6 * scale}, {1.8 * scale, 8 * scale}, {3.8 * scale, 10 * scale}},
    {{12.2 * scale, 6 * scale}, {14.2 * scale, 8 * scale}, {12.2 * scale, 10 * scale}},
};
/// The filled centre dot: 5.85 points across, centred on (9, 9).
inline constexpr platform::Rect dot{{5.4 * scale, 5.4 * scale}, {5.2 * scale, 5.2 * scale}};
}  // namespace Glyph

/// The launch and permission commands offered by the menu and onboarding.
namespace Permissions {
/// Launches or activates the mirroring app; when it is not installed, only marks it so (MirrorState::notInstalled).
void openMirroring();
/// Asks the desktop for the right to post input, where it has a prompt, and opens its settings page, where it has one.
void requestInputRight();
}  // namespace Permissions

/// One item of the tray / menu-bar menu, as data.
struct MenuItem {
    enum class Kind { button, separator, toggle, picker, text };
    Kind kind = Kind::separator;
    std::string label;
    /// toggle: the bound switch.
    std::function<bool()> isOn;
    std::function<void(bool)> setOn;
    /// picker: the choices, which one is current, and choosing one.
    std::vector<std::string> choices;
    std::function<int()> selected;
    std::function<void(int)> select;
    /// button: what it does.
    std::function<void()> action;
    /// Keyboard shortcut: a key pressed with Control only ("q" for quit), or empty.
    std::string shortcutKey;
};

namespace MenuContent {
/// The menu, top to bottom, built from the settings and a fresh check that input can be posted.
std::vector<MenuItem> build();
}  // namespace MenuContent

/// The application delegate: start-up in its fixed order, then the watchdog.
class AppDelegate {
public:
    static constexpr double watchdogInterval = 2.0;
    std::shared_ptr<platform::RepeatingTimer> watchdog;

    AppDelegate() = default;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;
    /// Stops the watchdog, whose ticks reach this object.
    ~AppDelegate();

    /// Called once when launching has finished.
    void applicationDidFinishLaunching();

private:
    void watchdogTick();
};

/// Owns the delegate and the settings store for the run. Construct it inside
/// the run's context; call appDelegate().applicationDidFinishLaunching() once
/// the main loop is ready.
class ZembrinApp {
public:
    ZembrinApp();
    AppDelegate& appDelegate() { return *delegate_; }

private:
    std::unique_ptr<AppDelegate> delegate_;
};

}  // namespace zembrin
