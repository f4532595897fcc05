#include "platform/qt/Realtime.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/qt/PromptWakeUps.h"

namespace qtplatform {

namespace {

/// Above every ordinary thread, below audio (sound servers ask for 20 and more).
constexpr int lowestRealtimePriority = 1;

// The thread the watchdog guards (0: none). Read by the signal handler.
std::atomic<pid_t> raisedThread{0};

pid_t thisThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void putBack(pid_t thread) {
    sched_param ordinary{};
    ordinary.sched_priority = 0;
    sched_setscheduler(thread, SCHED_OTHER, &ordinary);
}

void onRealtimeLimit(int) {
    // Only what is safe in a signal handler: a system call and a write.
    const pid_t thread = raisedThread.exchange(0);
    if (thread == 0) return;
    putBack(thread);
    static const char message[] =
        "zembrin: the input thread ran too long without waiting and now runs at ordinary priority\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, message, sizeof message - 1);
}

/// Arms the watchdog for this thread: a soft RLIMIT_RTTIME (the kernel sends
/// SIGXCPU when a real-time thread has run that long without waiting) and its
/// handler. The hard limit (where the kernel kills) is lowered only to
/// hardAtMost, for rtkit; otherwise it stays as it was, for the programs this
/// one starts. Returns false if the limit cannot be set.
bool armWatchdog(std::chrono::microseconds limit, rlim_t hardAtMost = RLIM_INFINITY) {
    rlimit rttime{};
    if (getrlimit(RLIMIT_RTTIME, &rttime) != 0) return false;
    if (hardAtMost != RLIM_INFINITY && (rttime.rlim_max == RLIM_INFINITY || rttime.rlim_max > hardAtMost))
        rttime.rlim_max = hardAtMost;
    rttime.rlim_cur = static_cast<rlim_t>(limit.count());
    if (rttime.rlim_max != RLIM_INFINITY) rttime.rlim_cur = std::min(rttime.rlim_cur, rttime.rlim_max);
    if (setrlimit(RLIMIT_RTTIME, &rttime) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onRealtimeLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGXCPU, &action, nullptr) != 0) return false;
    raisedThread = thisThread();
    return true;
}

bool raiseDirectly() {
    sched_param realtime{};
    realtime.sched_priority = lowestRealtimePriority;
    // Reset on fork: a program this thread starts runs at ordinary priority.
    return sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &realtime) == 0;
}

/// One of rtkit's properties, or nothing if the bus or rtkit does not answer.
std::optional<qint64> rtkitProperty(QDBusConnection& bus, const char* name, int timeout) {
    auto get = QDBusMessage::createMethodCall("org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                                              "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.freedesktop.RealtimeKit1") << QString(name);
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 value = reply.arguments().front().value<QDBusVariant>().variant().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool raiseThroughRtkit(const RealtimeWays& ways) {
    // Each thread of ours that asks gets its own connection: the shared
    // system bus object belongs to whichever thread first made it.
    const QString name = QString("zembrin-rtkit-%1").arg(thisThread());
    bool raised = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        if (bus.isConnected()) {
            const int timeout = static_cast<int>(ways.rtkitTimeout.count());
            const auto highest = rtkitProperty(bus, "MaxRealtimePriority", timeout);
            const auto longest = rtkitProperty(bus, "RTTimeUSecMax", timeout);
            // rtkit grants only to a process whose RLIMIT_RTTIME is at most its own limit.
            if (highest && *highest >= lowestRealtimePriority && longest && *longest > 0 &&
                armWatchdog(std::min(ways.watchdog, std::chrono::microseconds(*longest)),
                            static_cast<rlim_t>(*longest))) {
                auto make =
                    QDBusMessage::createMethodCall("org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                                                   "org.freedesktop.RealtimeKit1", "MakeThreadRealtime");
                make << static_cast<quint64>(thisThread()) << static_cast<quint32>(lowestRealtimePriority);
                raised = bus.call(make, QDBus::Block, timeout).type() == QDBusMessage::ReplyMessage &&
                         (sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_RR;
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return raised;
}

}  // namespace

Priority raiseThisThread(const RealtimeWays& ways) {
    // Timer slack first: the real-time ways keep it, and the slices fall back to it.
    const bool shortSlices = preferPromptWakeUps();
    rlimit before{};
    getrlimit(RLIMIT_RTTIME, &before);
    if (ways.direct && armWatchdog(ways.watchdog)) {
        if (raiseDirectly()) return Priority::realtime;
        raisedThread = 0;
    }
    if (ways.rtkit && raiseThroughRtkit(ways)) return Priority::realtimeFromRtkit;
    raisedThread = 0;
    // Neither way: the soft limit goes back to what it was (a hard limit rtkit
    // asked for stays lowered; only root could raise it again).
    rlimit now{};
    if (getrlimit(RLIMIT_RTTIME, &now) == 0) {
        now.rlim_cur = now.rlim_max == RLIM_INFINITY ? before.rlim_cur : std::min(before.rlim_cur, now.rlim_max);
        setrlimit(RLIMIT_RTTIME, &now);
    }
    return shortSlices ? Priority::shortSlices : Priority::ordinary;
}

void demoteRaisedThread() {
    const pid_t thread = raisedThread.exchange(0);
    if (thread != 0) putBack(thread);
}

}  // namespace qtplatform
