#include "GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace zembrin::ui {

bool onGuiThread() {
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void onGui(std::function<void()> action) {
    if (onGuiThread()) return action();
    auto* app = QCoreApplication::instance();
    if (!app) return;  // no application, no windows
    QMetaObject::invokeMethod(app, std::move(action), Qt::QueuedConnection);
}

}  // namespace zembrin::ui
