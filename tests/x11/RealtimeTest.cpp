// Raising the input thread: directly, through rtkit (a stand-in on a private
// bus), the watchdog that puts a runaway thread back, and falling back when
// neither way is open. Its own program: it changes process-wide limits.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <thread>

#include "platform/qt/Realtime.h"

namespace {

using qtplatform::Priority;
using namespace std::chrono_literals;

pid_t thisThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

struct Seen {
    int policy;  // with SCHED_RESET_ON_FORK as the kernel reports it
    int priority;
};

Seen seenFromHere() {
    sched_param parameter{};
    sched_getparam(0, &parameter);
    return {sched_getscheduler(0), parameter.sched_priority};
}

rlimit rttime() {
    rlimit limit{};
    getrlimit(RLIMIT_RTTIME, &limit);
    return limit;
}

/// Runs Qt's loop (where the stand-in rtkit answers) until the future is ready.
template <class T>
T await(std::future<T>& result) {
    QElapsedTimer clock;
    clock.start();
    while (result.wait_for(0s) != std::future_status::ready && clock.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

/// Whether this process may raise its threads at all (RLIMIT_RTPRIO or
/// CAP_SYS_NICE; root in a container may lack the latter): tried on a thread
/// of its own, which then ends.
bool mayRaiseDirectly() {
    bool allowed = false;
    std::thread([&] {
        sched_param parameter{};
        parameter.sched_priority = 1;
        allowed = sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &parameter) == 0;
    }).join();
    return allowed;
}

TEST(Realtime, ADirectRaiseIsTheLowestRealtimePriorityAndThreadsItStartsAreOrdinary) {
    if (!mayRaiseDirectly()) GTEST_SKIP() << "this process may not raise its threads";
    Priority priority{};
    Seen raised{}, child{}, demoted{};
    std::thread([&] {
        qtplatform::RealtimeWays ways;
        ways.rtkit = false;
        priority = qtplatform::raiseThisThread(ways);
        std::thread([&] { child = seenFromHere(); }).join();
        raised = seenFromHere();
        qtplatform::demoteRaisedThread();
        demoted = seenFromHere();
    }).join();
    EXPECT_EQ(priority, Priority::realtime);
    EXPECT_EQ(demoted.policy, SCHED_OTHER);
    EXPECT_EQ(raised.policy, SCHED_RR | SCHED_RESET_ON_FORK);
    EXPECT_EQ(raised.priority, 1);
    EXPECT_EQ(child.policy, SCHED_OTHER);
    EXPECT_EQ(rttime().rlim_cur, 100'000u);  // the watchdog: 0.1 s without waiting
}

TEST(Realtime, TheWatchdogPutsAThreadThatNeverWaitsBackToOrdinaryPriority) {
    if (!mayRaiseDirectly()) GTEST_SKIP() << "this process may not raise its threads";
    Priority priority{};
    Seen after{};
    std::thread([&] {
        qtplatform::RealtimeWays ways;
        ways.rtkit = false;
        ways.watchdog = 20ms;
        priority = qtplatform::raiseThisThread(ways);
        // Run without waiting: the kernel counts it and the watchdog steps in
        // (a generous bound, only so that a broken watchdog cannot hang the test).
        QElapsedTimer clock;
        clock.start();
        while (sched_getscheduler(0) != SCHED_OTHER && clock.elapsed() < 5'000) {
        }
        after = seenFromHere();
    }).join();
    EXPECT_EQ(priority, Priority::realtime);
    EXPECT_EQ(after.policy, SCHED_OTHER);
    EXPECT_EQ(after.priority, 0);
}

// ------------------------------------------------------------ through rtkit

/// rtkit's interface as a stand-in on a private bus: it grants as rtkit does
/// (SCHED_RR with reset on fork) when told to, and remembers what it was asked.
class StandInRtkit : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ maxRealtimePriority)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rttimeUSecMax)
public:
    int maxRealtimePriority() const { return 20; }
    qlonglong rttimeUSecMax() const { return 200'000; }

    bool grants = true;
    quint64 askedThread = 0;
    quint32 askedPriority = 0;
    rlim_t hardLimitWhenAsked = 0;

public slots:
    void MakeThreadRealtime(quint64 thread, quint32 priority) {
        askedThread = thread;
        askedPriority = priority;
        hardLimitWhenAsked = rttime().rlim_max;
        sched_param parameter{};
        parameter.sched_priority = static_cast<int>(priority);
        if (!grants || sched_setscheduler(static_cast<pid_t>(thread), SCHED_RR | SCHED_RESET_ON_FORK, &parameter) != 0)
            sendErrorReply(QDBusError::AccessDenied, "Operation not permitted");
    }
};

/// A private bus, given to the program as its system bus.
class Rtkit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<QTemporaryDir>();
        bus_ = std::make_unique<QProcess>();
        const QString config = folder_->filePath("bus.conf");
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                           "</busconfig>\n")
                       .arg(folder_->path())
                       .toUtf8());
        file.close();
        bus_->start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
        if (!bus_->waitForStarted(5'000) || !bus_->waitForReadyRead(5'000)) return;
        address_ = QString::fromUtf8(bus_->readLine()).trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
    }
    static void TearDownTestSuite() {
        QDBusConnection::disconnectFromBus("stand-in");
        bus_->kill();
        bus_->waitForFinished();
        bus_.reset();
        folder_.reset();
    }

    void SetUp() override {
        if (address_.isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
        if (!mayRaiseDirectly()) GTEST_SKIP() << "the stand-in rtkit needs the right to raise threads";
        connection_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "stand-in"));
        ASSERT_TRUE(connection_->isConnected());
        ASSERT_TRUE(
            connection_->registerObject("/org/freedesktop/RealtimeKit1", &rtkit_,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    }
    void TearDown() override {
        if (!connection_) return;
        connection_->unregisterService("org.freedesktop.RealtimeKit1");
        connection_->unregisterObject("/org/freedesktop/RealtimeKit1");
    }

    /// Raises a new thread by rtkit alone; what it got, its thread and how it then ran.
    std::tuple<Priority, pid_t, Seen> raiseThroughRtkit() {
        std::promise<std::tuple<Priority, pid_t, Seen>> result;
        auto future = result.get_future();
        std::thread thread([&] {
            qtplatform::RealtimeWays ways;
            ways.direct = false;
            const Priority priority = qtplatform::raiseThisThread(ways);
            result.set_value({priority, thisThread(), seenFromHere()});
            qtplatform::demoteRaisedThread();
        });
        auto got = await(future);
        thread.join();
        return got;
    }

    static inline std::unique_ptr<QTemporaryDir> folder_;
    static inline std::unique_ptr<QProcess> bus_;
    static inline QString address_;
    StandInRtkit rtkit_;
    std::unique_ptr<QDBusConnection> connection_;
};

TEST_F(Rtkit, GrantsTheLowestPriorityToTheThreadThatAsksOnceItsRealtimeLimitIsWithinRtkits) {
    ASSERT_TRUE(connection_->registerService("org.freedesktop.RealtimeKit1"));
    const auto [priority, thread, seen] = raiseThroughRtkit();
    EXPECT_EQ(priority, Priority::realtimeFromRtkit);
    EXPECT_EQ(rtkit_.askedThread, static_cast<quint64>(thread));
    EXPECT_EQ(rtkit_.askedPriority, 1u);
    EXPECT_LE(rtkit_.hardLimitWhenAsked, 200'000u);  // rtkit refuses a process without such a limit
    EXPECT_EQ(seen.policy, SCHED_RR | SCHED_RESET_ON_FORK);
    EXPECT_EQ(rttime().rlim_cur, 100'000u);
}

TEST_F(Rtkit, ARefusalOrNoRtkitLeavesTheThreadOrdinaryAndTheWatchdogUnarmed) {
    struct Case {
        const char* name;
        bool present;
    };
    for (const Case& c : {Case{"refused", true}, Case{"no rtkit on the bus", false}}) {
        SCOPED_TRACE(c.name);
        rtkit_.grants = false;
        if (c.present) {
            ASSERT_TRUE(connection_->registerService("org.freedesktop.RealtimeKit1"));
        }
        rlimit before = rttime();
        before.rlim_cur = before.rlim_max;
        ASSERT_EQ(setrlimit(RLIMIT_RTTIME, &before), 0);
        const auto [priority, thread, seen] = raiseThroughRtkit();
        EXPECT_TRUE(priority == Priority::shortSlices || priority == Priority::ordinary) << static_cast<int>(priority);
        EXPECT_EQ(seen.policy & ~SCHED_RESET_ON_FORK, SCHED_OTHER);
        // The soft limit is what it was (a hard limit asked for may stay lowered).
        EXPECT_EQ(rttime().rlim_cur, rttime().rlim_max);
        connection_->unregisterService("org.freedesktop.RealtimeKit1");
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "RealtimeTest.moc"
