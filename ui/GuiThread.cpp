/*
 * Routes closures between the application object's thread and the logic's thread, running them at
 * once when the caller is already on the right one and queueing them otherwise. While a hold runs,
 * closures bound for the GUI thread collect in one list, and a timer on the logic's thread posts
 * them as a single event in the order they came. With no anchor set, both sides are the
 * application's thread and nothing is held back.
 */
#include "GuiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace zembrin::ui {

bool onGuiThread() {
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {
std::atomic<QObject*> logicAnchor{nullptr};

QObject* logicObject() {
    QObject* anchor = logicAnchor.load();
    return anchor ? anchor : QCoreApplication::instance();
}

/// Work for the GUI thread held back after a post; the logic's thread only.
struct Held {
    bool holding = false;
    uint64_t hold = 0;  // which hold is running: a timer left by one ended by hand must not end the next
    std::vector<std::function<void()>> work;
};
Held& held() {
    static Held kept;
    return kept;
}
}  // namespace

void onGui(std::function<void()> action) {
    if (onGuiThread()) return action();
    auto* app = QCoreApplication::instance();
    if (!app) return;  // no application, no windows
    // The thread is tested first because held() has no lock: other threads must not even read it.
    if (onLogicThread() && held().holding) return held().work.push_back(std::move(action));
    QMetaObject::invokeMethod(app, std::move(action), Qt::QueuedConnection);
}

void holdGuiWork(int ms) {
    if (std::exchange(held().holding, true)) return;
    QTimer::singleShot(ms, Qt::PreciseTimer, logicObject(), [hold = ++held().hold] {
        if (held().hold == hold) releaseGuiWork();
    });
}

void releaseGuiWork() {
    // Cleared before onGui is called below; were it still set, onGui would put the batch back into
    // the list instead of posting it.
    if (!std::exchange(held().holding, false)) return;
    auto work = std::exchange(held().work, {});
    if (work.empty()) return;
    onGui([work = std::move(work)] {
        for (const auto& action : work) action();
    });
}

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
