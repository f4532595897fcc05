/*
 * Turns system-wide input into pad commands. The tap's callback passes each event to handle, whose
 * answer decides whether the event is swallowed. Plain presses go through Remote::perform, which
 * runs the action and lights the key; the left and right arrows have handlers of their own,
 * because a tap differs from a hold only by how long the key stays down. Toggling interception and
 * ending a calibration are deferred to the loop, so they run after the callback has returned.
 * Switching interception off also resets the arrows' timers and flags.
 */
#include "KeyTap.h"

#include "Actions.h"
#include "Calibration.h"
#include "Context.h"
#include "Mirror.h"
#include "Settings.h"

namespace zembrin {

using platform::Input;
using platform::Key;
namespace modifier = platform::modifier;

// ---------------------------------------------------------------- Remote

void Remote::perform(PadKey key) {
    ConsoleModel& model = *ConsoleController::shared().model;
    Actions& actions = Actions::shared();
    // Read before the action runs: comparing it with the value afterwards shows whether this
    // command ended a hold.
    const bool held = actions.holding;
    // A swipe that calibration does not allow stops here, so it neither counts nor lights its key.
    if ((key == PadKey::up || key == PadKey::down) && !Calibration::shared().allowsSwipe()) return;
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
    // A second call keeps the existing tap instead of installing another.
    if (tap) return true;
    auto& events = os().events;
    // The tap carries this object as a bare pointer, which the callback casts back, so the KeyTap
    // must outlive the delivery of events.
    auto port = events.createTap(keyTapCallback, this);
    if (!port) return false;
    // Stored before enabling, because the callback can only switch a tap back on through this
    // handle.
    tap = port;
    events.enableTap(*port, true);
    return true;
}

bool keyTapCallback(const Input& input, void* owner) {
    if (!owner) return false;
    auto* keyTap = static_cast<KeyTap*>(owner);
    // Not user input but word that the tap was switched off: without enabling it again here, no
    // further keys would arrive.
    if (input.kind == Input::Kind::tapOff) {
        if (keyTap->tap) os().events.enableTap(*keyTap->tap, true);
        return false;
    }
    return keyTap->handle(input);
}

bool KeyTap::handle(const Input& input) {
    // Bits outside modifier::all are masked off, so they cannot make a plain key look like a
    // shortcut.
    const uint32_t held = input.modifiers & modifier::all;
    const bool keyDown = input.kind == Input::Kind::keyDown;
    // Control+Alt+M, with or without Shift, never with Super.
    if (keyDown && input.key == Key::m && (held & ~modifier::shift) == (modifier::control | modifier::alt)) {
        // Swallowed without toggling, so keeping the keys down flips interception once rather than
        // back and forth.
        if (input.repeat) return true;
        // Never inside the callback: the switch and the reset run once it has returned.
        std::weak_ptr<KeyTap> self = Context::current().weak<KeyTap>();
        os().loop.defer([self] {
            if (auto keyTap = self.lock()) keyTap->toggleInterception();
        });
        return true;
    }

    const Settings& settings = Settings::shared();
    // Calibrating pauses interception but for the pad keys, which try the gestures at the draft's points.
    const bool calibrating = Calibration::shared().active();
    // The hotkey is handled above these checks, which is why it still works with interception off
    // or another program in front.
    if (!settings.enabled && !calibrating) return false;
    // Reads the recorded state, which is as fresh as the last MirrorState::refresh, rather than
    // asking the platform for each event.
    if (!MirrorState::shared().isFront) return false;

    if (input.kind == Input::Kind::buttonDown || input.kind == Input::Kind::buttonUp) {
        if (calibrating) return false;
        if (input.button != settings.mouseNextButton && input.button != settings.mousePrevButton) return false;
        if (input.kind == Input::Kind::buttonDown)
            Remote::perform(input.button == settings.mouseNextButton ? PadKey::down : PadKey::up);
        // The button-up is swallowed like the button-down, though only the latter acts, so the
        // program underneath does not receive half a click.
        return true;
    }
    if (input.kind != Input::Kind::keyDown && input.kind != Input::Kind::keyUp) return false;
    if (held) return false;  // a key with a modifier is someone else's shortcut

    // The keys below act on the first key-down only; their repeats and key-ups are swallowed
    // without effect.
    const bool press = keyDown && !input.repeat;
    switch (input.key) {
        // The arrows need the key-up as well, since that is where a tap is told from a hold.
        case Key::left: handleLeft(keyDown, input.repeat); return true;
        case Key::right: handleRight(keyDown, input.repeat); return true;
        case Key::down:
            if (press) Remote::perform(PadKey::down);
            return true;
        case Key::up:
            if (press) Remote::perform(PadKey::up);
            return true;
        case Key::f:
            if (press) Remote::perform(PadKey::clearScreen);
            return true;
        case Key::space:
            if (press) Remote::perform(PadKey::play);
            return true;
        case Key::enter:
        case Key::escape: {
            // Outside calibration, Enter and Escape belong to the mirroring program and pass
            // through.
            if (!calibrating) return false;
            if (!press) return true;
            // Saving asks for a name and cancelling hides the overlay: never inside the callback.
            const bool save = input.key == Key::enter;
            std::weak_ptr<Calibration> self = Context::current().weak<Calibration>();
            os().loop.defer([self, save] {
                auto calibration = self.lock();
                if (!calibration) return;
                if (save)
                    calibration->askName();
                else
                    calibration->cancel();
            });
            return true;
        }
        default: return false;
    }
}

void KeyTap::toggleInterception() {
    Settings& settings = Settings::shared();
    settings.enabled = !settings.enabled;  // the assignment stores it under "enabled"
    // With interception off, handle lets the key-up pass, so an arrow still down would not get to
    // end its own hold or repeat.
    if (!settings.enabled) reset();
}

void KeyTap::reset() {
    if (rightTimer) rightTimer->cancel();
    rightTimer.reset();
    if (leftTimer) leftTimer->cancel();
    leftTimer.reset();
    if (leftRepeat) leftRepeat->stop();
    leftRepeat.reset();
    // Only a hold whose timer has fired needs ending. A right arrow still within the long-press
    // delay is dropped without a seek.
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
        // The timer pointer stays set from key-down to key-up, even after the timer has fired, so
        // it doubles as the mark that the key is down.
        if (isRepeat || rightTimer) return;
        rightLong = false;
        model.pressed = PadKey::right;
        model.active = true;
        model.scheduleIdle();
        std::weak_ptr<KeyTap> self = Context::current().weak<KeyTap>();
        rightTimer = std::make_shared<platform::CancellableWork>([self] {
            auto keyTap = self.lock();
            if (!keyTap) return;
            // Tells the key-up that a hold has begun, so that it ends the hold instead of seeking.
            keyTap->rightLong = true;
            Actions::shared().holdStart();
            ConsoleController::shared().model->holding = PadKey::right;
        });
        os().loop.after(Settings::shared().longPress, rightTimer);
        return;
    }
    // On a short press this keeps the hold from starting after the key is already up.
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
            // The repeating timer first fires one interval from now, so the first seek of a long
            // press is sent here.
            Actions::shared().seek(-1);
            // A timer left from an earlier hold would keep seeking: stop it before replacing it.
            if (keyTap->leftRepeat) keyTap->leftRepeat->stop();
            // The repeat holds no reference to the KeyTap and does not check the key: it goes on
            // until key-up or reset stops it.
            keyTap->leftRepeat = os().loop.repeatEvery(leftRepeatInterval, [] { Actions::shared().seek(-1); });
        });
        os().loop.after(Settings::shared().longPress, leftTimer);
        return;
    }
    if (leftTimer) leftTimer->cancel();
    leftTimer.reset();
    if (leftRepeat) leftRepeat->stop();
    leftRepeat.reset();
    // A short press has sent nothing yet, so its single seek goes out now; a long one sent its
    // first when the timer fired.
    if (!leftLong) Actions::shared().seek(-1);
    leftLong = false;
    model.release(PadKey::left);
}

}  // namespace zembrin
