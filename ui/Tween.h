// One animated number of a view: it moves towards its target over a motion
// (duration and curve) and repaints its widget on each step. Views set targets
// from their look; tests read target() and motion() instead of waiting.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "Looks.h"

namespace zembrin::ui {

class Tween : public QObject {
    Q_OBJECT
public:
    Tween(QWidget* owner, double initial);

    /// Moves towards target over motion; a zero duration jumps. The same target again changes nothing.
    void setTarget(double target, Motion motion);
    /// Jumps to value and stays there.
    void jump(double value);
    /// Starts again from `from` towards target (the ring: empty, then filling).
    void restart(double from, double target, Motion motion);
    /// Ends any running animation at its target.
    void finish();
    /// Limits the repaint on each step to this part of the owner (all of it when unset).
    void setArea(std::function<QRect()> area) { area_ = std::move(area); }

    double value() const { return value_; }
    double target() const { return target_; }
    /// The motion of the last change.
    Motion motion() const { return motion_; }
    bool running() const { return animation_.state() == QAbstractAnimation::Running; }

signals:
    /// The value moved.
    void changed();

private:
    void set(double value);
    QPointer<QWidget> owner_;
    std::function<QRect()> area_;
    QVariantAnimation animation_;
    double value_;
    double target_;
    Motion motion_ = motion::instant;
};

}  // namespace zembrin::ui
