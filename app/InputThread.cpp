#include "app/InputThread.h"

#include <QWidget>
#include <QWindow>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/qt/LogicLock.h"
#include "platform/qt/Trace.h"

namespace zembrin::app {

namespace {

/// The kernel's sched_attr, first version.
struct SchedulingAttributes {
    uint32_t size = sizeof(SchedulingAttributes);
    uint32_t policy = SCHED_OTHER;
    uint64_t flags = 0;
    int32_t nice = 0;
    uint32_t priority = 0;
    uint64_t runtime = 0, deadline = 0, period = 0;
};

/// Asks for short slices: a thread that runs briefly and asks for little is
/// then run as soon as it wakes, ahead of long-running work of the same
/// priority (Linux 6.12 and later; older kernels refuse, which changes nothing).
/// No privilege is needed. Timer slack 1 ns: woken at the due time, not up to 50 µs later.
bool preferPromptWakeUps() {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    SchedulingAttributes attributes;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    attributes.nice = errno == 0 ? nice : 0;
    attributes.runtime = 100'000;  // 0.1 ms, the shortest slice allowed
    return syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
}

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

InputThread::InputThread() {
    setObjectName("zembrin input");
    anchor_.moveToThread(this);
    start();
}

InputThread::~InputThread() {
    quit();
    wait();
}

void InputThread::call(const std::function<void()>& action) {
    QMetaObject::invokeMethod(&anchor_, action, Qt::BlockingQueuedConnection);
}

void InputThread::run() {
    const bool prompt = preferPromptWakeUps();
    trace::mark("input-thread", prompt ? 1 : 0);
    exec();
}

bool Application::notify(QObject* receiver, QEvent* event) {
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
