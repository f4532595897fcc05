/*
 * Tracks which pad key looks lit and whether the console is active, using delayed callbacks on the
 * run's loop. A tap shows its key as pressed, then hands over to a brief flash, while releasing a
 * pressed or held key goes straight to the flash. Activity restarts one idle countdown. The
 * callbacks hold weak references, so one that fires after the model is gone does nothing.
 */
#include "Console.h"

#include "Context.h"

namespace zembrin {

void ConsoleModel::tap(PadKey key) {
    pressed = key;
    active = true;
    scheduleIdle();
    std::weak_ptr<ConsoleModel> self = weak_from_this();
    os().loop.after(pressDisplayTime, [self, key] {
        auto model = self.lock();
        // If another key was pressed meanwhile, or a release already cleared this one, the display
        // is no longer this callback's to change.
        if (!model || model->pressed.get() != key) return;
        model->pressed = std::nullopt;
        model->blink(key);
    });
}

void ConsoleModel::blink(PadKey key) {
    flash = key;
    // A flash still pending from an earlier key would otherwise clear this one too soon.
    if (flashWork) flashWork->cancel();
    std::weak_ptr<ConsoleModel> self = weak_from_this();
    flashWork = std::make_shared<platform::CancellableWork>([self] {
        if (auto model = self.lock()) model->flash = std::nullopt;
    });
    os().loop.after(glowTime, flashWork);
}

void ConsoleModel::release(PadKey key) {
    bool wasLit = pressed.get() == key || holding.get() == key;
    if (pressed.get() == key) pressed = std::nullopt;
    if (holding.get() == key) holding = std::nullopt;
    if (wasLit) blink(key);
}

void ConsoleModel::scheduleIdle() {
    if (idleWork) idleWork->cancel();
    std::weak_ptr<ConsoleModel> self = weak_from_this();
    idleWork = std::make_shared<platform::CancellableWork>([self] {
        auto model = self.lock();
        if (!model) return;
        // The pointer or a key still down keeps the console active; no new countdown starts here,
        // so the next event must start one.
        if (!model->hovering && !model->pressed.get() && !model->holding.get()) model->active = false;
    });
    os().loop.after(idleDelay, idleWork);
}

bool ConsoleModel::isLit(PadKey key) const {
    return pressed.get() == key || holding.get() == key || flash.get() == key;
}

void ConsoleModel::hover(bool inside) {
    hovering = inside;
    if (inside) active = true;
    scheduleIdle();
}

}  // namespace zembrin

namespace zembrin {
ConsoleController& ConsoleController::shared() { return Context::current().service<ConsoleController>(); }
}  // namespace zembrin
