// The program's logic is single-threaded in effect: it runs on the input thread
// (keys, timers, X events) and on the GUI thread (menus, clicks, the views
// reading the model), never on both at once. Every entry into the logic holds
// this lock; painting does not, so a paint never holds up a key or a gesture
// step. Taking it again on the same thread only counts.
#pragma once

#include <pthread.h>

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <utility>

namespace qtplatform {

/// A mutex whose holder runs at the priority of its most urgent waiter. The
/// input thread may run at real-time priority; without this, a GUI thread
/// holding the lock could be kept off the processor by any ordinary program
/// while the input thread, and the key it carries, waits behind it.
class InheritingMutex {
public:
    InheritingMutex() {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&mutex_, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    // No pthread_mutex_destroy: a thread still ending at exit may take the lock
    // after static destruction, and on Linux the mutex holds nothing to free.
    ~InheritingMutex() = default;
    InheritingMutex(const InheritingMutex&) = delete;
    InheritingMutex& operator=(const InheritingMutex&) = delete;
    void lock() { pthread_mutex_lock(&mutex_); }
    void unlock() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_;
};

class LogicLock {
public:
    static void lock() {
        if (depth()++ == 0) mutex().lock();
    }
    static void unlock() {
        if (--depth() == 0) mutex().unlock();
    }
    /// Whether this thread holds the lock.
    static bool held() { return depth() > 0; }

    class Guard {
    public:
        Guard() { lock(); }
        ~Guard() { unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };

    /// Lets the other thread into the logic for a while, when this thread holds
    /// it: for a view applying what it has read, which touches nothing of the logic.
    class Released {
    public:
        Released() : depth_(std::exchange(depth(), 0)) {
            if (depth_ > 0) mutex().unlock();
        }
        ~Released() {
            if (depth_ > 0) mutex().lock();
            depth() = depth_;
        }
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

    private:
        int depth_;
    };

private:
    static InheritingMutex& mutex() {
        static InheritingMutex m;
        return m;
    }
    static int& depth() {
        thread_local int d = 0;
        return d;
    }
};

/// Runs action on the thread of object: at once when already there, else queued there.
template <class F>
void onThreadOf(QObject* object, F&& action) {
    if (QThread::currentThread() == object->thread())
        action();
    else
        QMetaObject::invokeMethod(object, std::forward<F>(action), Qt::QueuedConnection);
}

}  // namespace qtplatform
