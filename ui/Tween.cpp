/*
 * Moves one number towards a target with a QVariantAnimation; each later change of the value goes
 * through set, which stores it, schedules the owner's repaint and emits changed.
 */
#include "Tween.h"

#include <QEasingCurve>

namespace zembrin::ui {

Tween::Tween(QWidget* owner, double initial) : QObject(owner), owner_(owner), value_(initial), target_(initial) {
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { set(v.toDouble()); });
}

void Tween::setTarget(double target, Motion motion) {
    if (target == target_) return;
    // Starting from the present value avoids a visible leap when the target changes mid-run.
    restart(value_, target, motion);
}

void Tween::jump(double value) {
    animation_.stop();
    target_ = value;
    motion_ = motion::instant;
    set(value);
}

void Tween::restart(double from, double target, Motion motion) {
    animation_.stop();
    target_ = target;
    motion_ = motion;
    if (motion.duration <= 0 || from == target) {
        set(target);
        return;
    }
    set(from);
    animation_.setStartValue(from);
    animation_.setEndValue(target);
    // Seconds become whole milliseconds, rounded to nearest: 0.0166 gives 17.1, cut to 17.
    animation_.setDuration(static_cast<int>(motion.duration * 1000 + 0.5));
    animation_.setEasingCurve(motion.curve == Motion::Curve::linear ? QEasingCurve::Linear : QEasingCurve::OutCubic);
    animation_.start();
}

void Tween::finish() {
    if (!running()) return;
    // Stopping leaves the value at its last step, so the target is set explicitly.
    animation_.stop();
    set(target_);
}

void Tween::set(double value) {
    value_ = value;
    if (owner_) {
        // A step of one small part's animation need not repaint the whole owner.
        if (area_)
            owner_->update(area_());
        else
            owner_->update();
    }
    // Emitted even when the value is unchanged.
    emit changed();
}

}  // namespace zembrin::ui
