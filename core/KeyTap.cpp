#include "KeyTap.h"

#include "Actions.h"
#include "Context.h"
#include "Mirror.h"
#include "Settings.h"

namespace zembrin {

namespace et = platform::event_type;
namespace ef = platform::event_flag;
namespace kc = platform::key_code;

// ---------------------------------------------------------------- Remote

void Remote::perform(PadKey key) {
    ConsoleModel& model = *ConsoleController::shared().model;
    Actions& actions = Actions::shared();
    const bool held = actions.holding;
    switch (key) {
        case PadKey::up: actions.swipe(-1); break;
        case PadKey::down:
            actions.swipe(+1);
            // Counts the command, not the scroll: a refused swipe still counts.
            model.swipeCount = model.swipeCount + 1;
            break;
        case PadKey::left: actions.seek(-1); break;
        case PadKey::right: actions.seek(+1); break;
        case PadKey::play: actions.clickPlay(); break;
        case PadKey::clearScreen: actions.clickClean(); break;
    }
    // A swipe or click ends a press-and-hold first: the pad stops showing it, though → may still be down.
    if (held && !actions.holding && model.holding.get() == PadKey::right) model.holding = std::nullopt;
    model.tap(key);
}

// ---------------------------------------------------------------- KeyTap

KeyTap& KeyTap::shared() { return Context::current().service<KeyTap>(); }

bool KeyTap::start() {
    if (tap) return true;
    auto& events = os().events;
    auto port = events.createTap(eventMask, keyTapCallback, this);
    if (!port) return false;
    tap = port;
    source = events.createRunLoopSource(*port);
    events.addSourceToMainRunLoop(*source);
    events.enableTap(*port, true);
    return true;
}

platform::Event* keyTapCallback(void*, uint32_t type, platform::Event* event, void* userInfo) {
    if (!userInfo || !event) return event;
    auto* keyTap = static_cast<KeyTap*>(userInfo);
    if (type == et::tapDisabledByTimeout || type == et::tapDisabledByUserInput) {
        if (keyTap->tap) os().events.enableTap(*keyTap->tap, true);
        return event;
    }
    return keyTap->handle(type, *event) ? nullptr : event;
}

bool KeyTap::handle(uint32_t type, const platform::Event& event) {
    constexpr uint64_t hotkeyMask = ef::control | ef::option | ef::command;
    const uint64_t flags = event.flags;
    if (type == et::keyDown && event.integerValueField(platform::event_field::keyboardKeycode) == kc::m &&
        (flags & hotkeyMask) == (ef::control | ef::option)) {
        if (event.integerValueField(platform::event_field::keyboardAutorepeat) != 0) return true;
        // Never inside the callback: the switch and the reset run once it has returned.
        std::weak_ptr<KeyTap> self = Context::current().weak<KeyTap>();
        os().loop.async([self] {
            if (auto keyTap = self.lock()) keyTap->toggleInterception();
        });
        return true;
    }

    const Settings& settings = Settings::shared();
    if (!settings.enabled) return false;
    if (!MirrorState::shared().isFront) return false;

    if (type == et::otherMouseDown || type == et::otherMouseUp) {
        const int64_t button = event.integerValueField(platform::event_field::mouseButtonNumber);
        if (button != settings.mouseNextButton && button != settings.mousePrevButton) return false;
        if (type == et::otherMouseDown) Remote::perform(button == settings.mouseNextButton ? PadKey::down : PadKey::up);
        return true;
    }
    if (type != et::keyDown && type != et::keyUp) return false;
    if (flags & (ef::command | ef::option | ef::control | ef::shift)) return false;

    const bool down = type == et::keyDown;
    const bool repeat = event.integerValueField(platform::event_field::keyboardAutorepeat) != 0;
    const bool press = down && !repeat;
    switch (event.integerValueField(platform::event_field::keyboardKeycode)) {
        case kc::left: handleLeft(down, repeat); return true;
        case kc::right: handleRight(down, repeat); return true;
        case kc::down:
            if (press) Remote::perform(PadKey::down);
            return true;
        case kc::up:
            if (press) Remote::perform(PadKey::up);
            return true;
        case kc::f:
            if (press) Remote::perform(PadKey::clearScreen);
            return true;
        case kc::space:
            if (press) Remote::perform(PadKey::play);
            return true;
        default: return false;
    }
}

void KeyTap::toggleInterception() {
    Settings& settings = Settings::shared();
    settings.enabled = !settings.enabled;  // the assignment stores it under "enabled"
    if (!settings.enabled) reset();
}

void KeyTap::reset() {
    if (rightTimer) rightTimer->cancel();
    rightTimer.reset();
    if (leftTimer) leftTimer->cancel();
    leftTimer.reset();
    if (leftRepeat) leftRepeat->invalidate();
    leftRepeat.reset();
    if (rightLong) Actions::shared().holdEnd();
    rightLong = false;
    leftLong = false;
    ConsoleModel& model = *ConsoleController::shared().model;
    model.release(PadKey::left);
    model.release(PadKey::right);
}

// ------------------------------------------------------------------ holds
//
// right:  down 0 ─ up 0.1          → seek +1 at 0.1
//         down 0 ─ 0.3 holdStart ─ up 1.0 holdEnd (no seek)
// left:   down 0 ─ up 0.25         → seek −1 at 0.25
//         down 0 ─ 0.3 seek ─ 0.9 seek ─ 1.5 seek ─ up 2.0 (nothing more)

void KeyTap::handleRight(bool down, bool isRepeat) {
    ConsoleModel& model = *ConsoleController::shared().model;
    if (down) {
        if (isRepeat || rightTimer) return;
        rightLong = false;
        model.pressed = PadKey::right;
        model.active = true;
        model.scheduleIdle();
        std::weak_ptr<KeyTap> self = Context::current().weak<KeyTap>();
        rightTimer = std::make_shared<platform::CancellableWork>([self] {
            auto keyTap = self.lock();
            if (!keyTap) return;
            keyTap->rightLong = true;
            Actions::shared().holdStart();
            ConsoleController::shared().model->holding = PadKey::right;
        });
        os().loop.after(Settings::shared().longPress, rightTimer);
        return;
    }
    if (rightTimer) rightTimer->cancel();
    rightTimer.reset();
    if (rightLong)
        Actions::shared().holdEnd();
    else
        Actions::shared().seek(+1);
    rightLong = false;
    model.release(PadKey::right);
}

void KeyTap::handleLeft(bool down, bool isRepeat) {
    ConsoleModel& model = *ConsoleController::shared().model;
    if (down) {
        if (isRepeat || leftTimer) return;
        leftLong = false;
        model.pressed = PadKey::left;
        model.active = true;
        model.scheduleIdle();
        std::weak_ptr<KeyTap> self = Context::current().weak<KeyTap>();
        leftTimer = std::make_shared<platform::CancellableWork>([self] {
            auto keyTap = self.lock();
            if (!keyTap) return;
            keyTap->leftLong = true;
            ConsoleController::shared().model->holding = PadKey::left;
            Actions::shared().seek(-1);
            // A timer left from an earlier hold would keep seeking: stop it before replacing it.
            if (keyTap->leftRepeat) keyTap->leftRepeat->invalidate();
            keyTap->leftRepeat = os().loop.scheduleRepeating(leftRepeatInterval, [] { Actions::shared().seek(-1); });
        });
        os().loop.after(Settings::shared().longPress, leftTimer);
        return;
    }
    if (leftTimer) leftTimer->cancel();
    leftTimer.reset();
    if (leftRepeat) leftRepeat->invalidate();
    leftRepeat.reset();
    if (!leftLong) Actions::shared().seek(-1);
    leftLong = false;
    model.release(PadKey::left);
}

}  // namespace zembrin
