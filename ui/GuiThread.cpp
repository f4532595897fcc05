#include "GuiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <atomic>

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

namespace {
std::atomic<QObject*> logicAnchor{nullptr};

QObject* logicObject() {
    QObject* anchor = logicAnchor.load();
    return anchor ? anchor : QCoreApplication::instance();
}
}  // namespace

void setLogicThread(QObject* anchor) { logicAnchor = anchor; }

bool onLogicThread() {
    const QObject* object = logicObject();
    return object && QThread::currentThread() == object->thread();
}

void toLogic(std::function<void()> action) {
    if (onLogicThread()) return action();
    toLogicLater(std::move(action));
}

void toLogicLater(std::function<void()> action) {
    if (QObject* object = logicObject()) QMetaObject::invokeMethod(object, std::move(action), Qt::QueuedConnection);
}

void checkWidgetThread([[maybe_unused]] QObject* receiver, [[maybe_unused]] QEvent* event) {
#ifndef NDEBUG
    if (receiver->isWidgetType() && !onGuiThread())
        qFatal("Zembrin: a %s widget got a %d event off the GUI thread", receiver->metaObject()->className(),
               int(event->type()));
#endif
}

}  // namespace zembrin::ui
