// Repainting on a model's will-change notification. The notification comes
// before the value changes, so the view only schedules its refresh here and
// reads the values when the refresh runs; several changes in one callback make
// one refresh. The observer is never removed: it holds the widget weakly and
// does nothing once the widget is gone, so neither side has to outlive the other.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "Observable.h"

namespace zembrin::ui {

/// Calls refresh once, from the event loop, after one or more notifications of observed objects.
class RefreshScheduler {
public:
    RefreshScheduler(QWidget* widget, std::function<void()> refresh)
        : widget_(widget), refresh_(std::move(refresh)), pending_(std::make_shared<bool>(false)) {}

    void observe(ObservableObject& object) {
        QPointer<QWidget> widget = widget_;
        auto pending = pending_;
        auto refresh = refresh_;
        object.subscribe([widget, pending, refresh] {
            if (!widget || *pending) return;
            *pending = true;
            QMetaObject::invokeMethod(
                widget.data(),
                [pending, refresh] {
                    *pending = false;
                    refresh();
                },
                Qt::QueuedConnection);
        });
    }

private:
    QPointer<QWidget> widget_;
    std::function<void()> refresh_;
    std::shared_ptr<bool> pending_;
};

}  // namespace zembrin::ui
