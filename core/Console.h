// The console: the pad keys, the console's observable state with its press,
// glow and idle timing, and the controller that owns the panel and places it
// beside the mirroring window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "Observable.h"
#include "platform/Platform.h"

namespace zembrin {

/// The six pad keys, in ordinal order.
enum class PadKey : uint8_t { up, down, left, right, play, clearScreen };
inline constexpr PadKey allPadKeys[] = {PadKey::up,    PadKey::down, PadKey::left,
                                        PadKey::right, PadKey::play, PadKey::clearScreen};

class ConsoleModel : public Observable, public std::enable_shared_from_this<ConsoleModel> {
public:
    static constexpr double pressDisplayTime = 0.12;
    static constexpr double glowTime = 0.6;
    static constexpr double idleDelay = 3.0;

    Observed<std::optional<PadKey>> pressed{*this, std::nullopt};
    Observed<std::optional<PadKey>> holding{*this, std::nullopt};
    Observed<std::optional<PadKey>> flash{*this, std::nullopt};
    Observed<bool> showSystem{*this, false};
    Observed<bool> active{*this, true};
    Observed<int64_t> swipeCount{*this, 0};
    bool hovering = false;
    std::shared_ptr<platform::CancellableWork> flashWork;
    std::shared_ptr<platform::CancellableWork> idleWork;

    /// Shows a short press: pressed for 0.12 s, then glowing for 0.6 s.
    void tap(PadKey key);
    /// Ends a press or hold written directly; a key that was pressed or held then glows.
    void release(PadKey key);
    /// (Re)starts the 3 s idle check.
    void scheduleIdle();
    /// Pressed, held or glowing.
    bool isLit(PadKey key) const;
    /// Starts the glow of key (ending any other glow).
    void blink(PadKey key);
    /// The pointer entered (true) or left (false) the console.
    void hover(bool inside);
};

}  // namespace zembrin

namespace zembrin {

/// Owns the console: its model, its panel and the timer that keeps the panel
/// beside the mirroring window while that window is frontmost.
class ConsoleController {
public:
    static ConsoleController& shared();

    static constexpr platform::Rect initialContentRect{{0, 0}, {260, 300}};
    static constexpr double sideGap = 14;
    static constexpr double screenMargin = 8;
    static constexpr double followInterval = 0.25;

    /// The one model, created with the controller and never replaced.
    const std::shared_ptr<ConsoleModel> model = std::make_shared<ConsoleModel>();
    /// The console window (hosting the console view), once set up.
    std::unique_ptr<platform::PanelWindow> panel;
    /// Present only while the mirroring app is frontmost.
    std::shared_ptr<platform::RepeatingTimer> followTimer;

    /// Creates the panel and its content, hidden. Called once at start-up.
    void setup();
    /// Shows and follows (true) or hides (false).
    void frontChanged(bool front);
    /// One placement step: hides the panel, or places and shows it.
    void reposition();
};

}  // namespace zembrin
