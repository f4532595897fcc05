#include "app/InputThread.h"

#include <QWidget>
#include <QWindow>

#include "platform/qt/LogicLock.h"
#include "platform/qt/Realtime.h"
#include "platform/qt/Trace.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace zembrin::app {

namespace {

namespace sanitizer {
#if defined(__SANITIZE_THREAD__)
void acquire(void* address) { __tsan_acquire(address); }
void release(void* address) { __tsan_release(address); }
#else
void acquire(void*) {}
void release(void*) {}
#endif
}  // namespace sanitizer

/// Whether a painting event goes to a window that paints without the logic.
bool paintsWithoutLogic(QObject* receiver, QEvent* event) {
    switch (event->type()) {
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Expose: break;
        default: return false;
    }
    QWidget* widget = nullptr;
    if (receiver->isWidgetType())
        widget = static_cast<QWidget*>(receiver);
    else if (receiver->isWindowType())
        widget = QWidget::find(static_cast<QWindow*>(receiver)->winId());
    return widget && widget->window()->property("paintsWithoutLogic").toBool();
}

}  // namespace

InputThread::InputThread(bool realtime) : realtime_(realtime) {
    setObjectName("zembrin input");
    anchor_.moveToThread(this);
    start();
}

InputThread::~InputThread() {
    quit();
    wait();
}

void InputThread::call(const std::function<void()>& action) {
    // The blocking call orders the two threads through Qt's own locks, which
    // ThreadSanitizer cannot see (Qt is not built for it): tell it so.
    static char handoff;
    sanitizer::release(&handoff);
    QMetaObject::invokeMethod(
        &anchor_,
        [&action] {
            sanitizer::acquire(&handoff);
            action();
            sanitizer::release(&handoff);
        },
        Qt::BlockingQueuedConnection);
    sanitizer::acquire(&handoff);
}

void InputThread::run() {
    qtplatform::RealtimeWays ways;
    ways.direct = ways.rtkit = realtime_;
    const qtplatform::Priority priority = qtplatform::raiseThisThread(ways);
    trace::mark("input-thread", static_cast<int64_t>(priority));
    exec();
    qtplatform::demoteRaisedThread();
}

bool Application::notify(QObject* receiver, QEvent* event) {
#ifndef NDEBUG
    // Qt allows widgets on the GUI thread only; one reached from another thread can crash at any time.
    // Windows the logic drives go through ui/GuiThread.h; this makes any other way fail loudly in tests.
    if (receiver->isWidgetType() && QThread::currentThread() != thread())
        qFatal("Zembrin: a %s widget got a %d event off the GUI thread", receiver->metaObject()->className(),
               int(event->type()));
#endif
    const int64_t start = trace::on() ? trace::nowNanos() : 0;
    const int type = event->type();
    const char* name = start ? receiver->metaObject()->className() : "";  // the receiver may be gone afterwards
    bool handled;
    if (paintsWithoutLogic(receiver, event)) {
        handled = QApplication::notify(receiver, event);
    } else {
        const bool outer = !qtplatform::LogicLock::held();
        qtplatform::LogicLock::lock();
        if (start && outer) {
            const int64_t waited = trace::nowNanos() - start;
            if (waited > 20'000) trace::mark("lock-wait", waited, QThread::currentThread() == thread() ? 0 : 1);
        }
        handled = QApplication::notify(receiver, event);
        if (outer && afterLogic_ && QThread::currentThread() == thread()) afterLogic_();
        qtplatform::LogicLock::unlock();
    }
    if (start) trace::markAt(start, name, type, trace::nowNanos() - start);
    return handled;
}

}  // namespace zembrin::app
