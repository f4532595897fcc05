/*
 * Runs an event loop on its own thread and lets other threads run work there. The constructor
 * moves anchor_ to the new thread before starting it; call() queues a function to anchor_ and
 * blocks until it has run; the destructor ends the loop and waits for the thread.
 * Application::notify times each event while tracing is on.
 */
#include "app/InputThread.h"

#include "platform/qt/Realtime.h"
#include "platform/qt/Trace.h"
#include "ui/GuiThread.h"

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

// Must not be called from the input thread itself: a blocking queued call to one's own thread
// deadlocks. A call made before exec() runs waits in the queue until it does.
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
    ui::checkWidgetThread(receiver, event);
    // Zero doubles as the sign that tracing was off, so an event that began untraced is not marked
    // even if tracing starts meanwhile.
    const int64_t start = trace::on() ? trace::nowNanos() : 0;
    const int type = event->type();
    const char* name = start ? receiver->metaObject()->className() : "";  // the receiver may be gone afterwards
    const bool handled = QApplication::notify(receiver, event);
    if (start) trace::markAt(start, name, type, trace::nowNanos() - start);
    return handled;
}

}  // namespace zembrin::app
