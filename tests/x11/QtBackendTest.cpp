// The Qt backends: the main loop's ordering and cancellation, the INI defaults
// store (including a corrupt file and a stored text), the profile folder, and
// display coordinates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "platform/qt/QtSettingsFile.h"

#include <sys/stat.h>
#include "platform/qt/QtDisplays.h"
#include "platform/qt/QtMainLoop.h"
#include "platform/qt/QtProfileFiles.h"

namespace {

/// Runs Qt's loop until the condition holds (or a generous limit passes).
template <class F>
bool runUntil(F done, int limitMs = 3000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

TEST(QtMainLoop, DelayedWorkRunsInDueOrderAndCancelledWorkAndInvalidTimersStayQuiet) {
    qtplatform::MainLoop loop;
    std::vector<std::string> ran;
    loop.after(0.030, [&] { ran.push_back("30ms"); });
    loop.after(0.010, [&] { ran.push_back("10ms"); });
    loop.defer([&] { ran.push_back("defer"); });
    auto cancelled = std::make_shared<platform::CancellableWork>([&] { ran.push_back("cancelled"); });
    loop.after(0.020, cancelled);
    cancelled->cancel();
    auto kept = std::make_shared<platform::CancellableWork>([&] { ran.push_back("20ms"); });
    loop.after(0.020, kept);
    // A step scheduled from a running step counts from that step's due time.
    loop.after(0.040, [&] { loop.after(0, [&] { ran.push_back("chained"); }); });

    int ticks = 0;
    std::shared_ptr<platform::RepeatingTimer> timer;
    timer = loop.repeatEvery(0.005, [&] {
        if (++ticks == 3) timer->stop();
    });
    ASSERT_TRUE(runUntil([&] { return ran.size() == 5 && ticks == 3; }));
    runUntil([] { return false; }, 30);  // time for a stray firing to show up

    EXPECT_THAT(ran, ::testing::ElementsAre("defer", "10ms", "20ms", "30ms", "chained"));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(loop.queued(), 0u);
}

TEST(QtMainLoop, AChainCountsFromItsTimelineAndCatchesUpAtMostAQuarterMillisecondPerStep) {
    constexpr int64_t ms = 1'000'000, us = 1'000, step = 15 * ms, t = 1000 * ms;
    struct Case {
        const char* what;
        int64_t began, runningOrigin;
        qtplatform::MainLoop::Plan expected;
    };
    const Case cases[] = {
        {"outside any action: from now", t, -1, {t + step, t + step}},
        {"a step on time", t, t, {t + step, t + step}},
        {"0.2 ms late: the next one keeps the timeline", t + 200 * us, t, {t + step, t + step}},
        {"0.25 ms late: still on the timeline", t + 250 * us, t, {t + step, t + step}},
        {"1 ms late: 14.75 ms after it, 0.75 ms behind", t + ms, t, {t + step, t + ms + step - 250 * us}},
        {"4.9 ms late: 14.75 ms after it", t + 49 * ms / 10, t, {t + step, t + 49 * ms / 10 + step - 250 * us}},
        {"5 ms late or more: the chain starts again from now", t + 5 * ms, t, {t + 5 * ms + step, t + 5 * ms + step}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qtplatform::MainLoop::plan(c.began, c.runningOrigin, step), c.expected) << c.what;
}

// A step's own work makes it long, not late: the next step still counts from the step's own due
// time.
TEST(QtMainLoop, AStepsOwnWorkOnceBegunDoesNotPushTheNextOneBack) {
    constexpr int64_t ms = 1'000'000;
    auto now = [] { return std::chrono::steady_clock::now().time_since_epoch().count(); };
    qtplatform::MainLoop loop;
    std::optional<int64_t> first, next;
    bool beganLate = false, done = false;
    loop.after(0.005, [&] {
        const int64_t began = now();
        beganLate = began - *first > ms / 5;
        while (now() < began + ms) {  // four times the catch-up a late step is allowed
        }
        loop.after(0.015, [&] { done = true; });
        next = loop.nextDue();
    });
    first = loop.nextDue();
    ASSERT_TRUE(runUntil([&] { return done; }));
    if (beganLate) GTEST_SKIP() << "the first step itself began late: the host took the processor";
    ASSERT_TRUE(next);
    EXPECT_EQ(*next - *first, 15 * ms);
}

// Short steps wake early and spin to their due time; none may run before it,
// or after a long step in the queue ahead of it.
TEST(QtMainLoop, ShortStepsWokenEarlyNeverRunBeforeTheirDueTime) {
    qtplatform::MainLoop loop;
    std::vector<double> early;  // seconds each action ran before its due time (negative: after)
    const double start = loop.uptime();
    int steps = 0;
    std::function<void()> step = [&] {
        early.push_back(start + 0.015 * ++steps - loop.uptime());
        if (steps < 8) loop.after(0.015, step);
    };
    loop.after(0.015, step);
    // A long delay due between two steps, and a short one just after it.
    loop.after(0.2, [&] {});
    loop.after(0.0301, [&] { early.push_back(start + 0.0301 - loop.uptime()); });
    ASSERT_TRUE(runUntil([&] { return steps == 8 && early.size() == 9; }));
    for (double e : early) EXPECT_LE(e, 0.0);
}

TEST(QtMainLoop, TheViewsHearOfEachTimedStepButNotOfLongDelays) {
    qtplatform::MainLoop loop;
    std::vector<std::string> heard;
    loop.setAfterTimedAction([&] { heard.push_back("after"); });
    loop.after(0.005, [&] { heard.push_back("step"); });
    loop.after(0.12, [&] { heard.push_back("long"); });
    loop.defer([&] { heard.push_back("defer"); });
    ASSERT_TRUE(runUntil([&] { return heard.size() == 4; }));
    EXPECT_THAT(heard, ::testing::ElementsAre("defer", "step", "after", "long"));
}

TEST(QtMainLoop, UptimeIsMonotonicSeconds) {
    qtplatform::MainLoop loop;
    const double a = loop.uptime();
    runUntil([] { return false; }, 20);
    const double b = loop.uptime();
    EXPECT_GT(b - a, 0.015);
    EXPECT_LT(b - a, 1.0);
}

class QtSettingsFileTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("zembrin/zembrin.ini"); }
    void write(const QByteArray& bytes) {
        QDir().mkpath(dir.filePath("zembrin"));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::unique_ptr<qtplatform::SettingsFile> open() {
        auto store = std::make_unique<qtplatform::SettingsFile>(path(), [this](const QString& m) { messages << m; });
        store->setFallbacks({{"enabled", true}, {"dockLeft", false}});
        return store;
    }
    QTemporaryDir dir;
    QStringList messages;
};

TEST_F(QtSettingsFileTest, FallbacksAreNeverWrittenAndStoredValuesOutliveTheRun) {
    {
        auto store = open();
        EXPECT_TRUE(store->readBool("enabled"));
        EXPECT_FALSE(store->storedValue("unknown"));
        EXPECT_FALSE(QFile::exists(path()));  // nothing stored until a switch is assigned
        store->storeBool("enabled", false);
        store->storeBool("dockLeft", true);
    }
    auto store = open();  // the next run
    EXPECT_FALSE(store->readBool("enabled"));
    EXPECT_TRUE(store->readBool("dockLeft"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(QtSettingsFileTest, AStoredTextComesBackAsWrittenBesideTheSwitches) {
    {
        auto store = open();
        store->storeBool("enabled", false);
        store->storeText("profile", "红果-平板.v2");
    }
    auto store = open();
    EXPECT_EQ(store->storedValue("profile"), platform::StoredValue{std::string("红果-平板.v2")});
    EXPECT_FALSE(store->readBool("enabled"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(QtSettingsFileTest, ValuesWrittenByHandReadAsTheStoreReadsThem) {
    write("[General]\nenabled=0\ndockLeft=yes\nshowConsole=\n");
    auto store = open();
    EXPECT_FALSE(store->readBool("enabled"));
    EXPECT_TRUE(store->readBool("dockLeft"));
    EXPECT_FALSE(store->readBool("showConsole"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(QtSettingsFileTest, ACorruptFileIsMovedAsideWithOneMessageAndTheDefaultsApply) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"binary", QByteArray("\x00\x01\xff\xfe[General]\nenabled=false\n", 27)},
        {"not UTF-8", "[General]\nenabled=false\n\xc3\x28\n"},
        {"a line that is no setting", "[General]\nenabled=false\n<<<<<<< HEAD\n"},
        {"far larger than Zembrin writes", "[General]\n" + QByteArray("enabled=false\n").repeated(5000)},
    };
    for (const auto& c : cases) {
        QDir(dir.path()).removeRecursively();
        messages.clear();
        write(c.bytes);
        auto store = open();
        EXPECT_TRUE(store->readBool("enabled")) << c.name;  // the default, not the corrupt file's value
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_THAT(messages[0].toStdString(), ::testing::HasSubstr("moved to")) << c.name;
        // Nothing is lost: the old bytes are all in the moved file.
        QFile aside(store->movedAside());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(aside.readAll(), c.bytes) << c.name;
        // And the store works normally afterwards.
        store->storeBool("enabled", false);
        EXPECT_FALSE(open()->readBool("enabled")) << c.name;
    }
}

TEST_F(QtSettingsFileTest, ValuesOfAnotherKindReadByTheBooleanRuleQuietlyAndSurviveAWrite) {
    // What Qt would write for a byte array and for a type of some other program.
    const QByteArray foreign = "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5\\0f\\0o\\0o)";
    write("[General]\nenabled=@ByteArray(true)\ndockLeft=" + foreign +
          "\nshowConsole=1, 2\nshowSystemKeys=\" 1\"\nonboarded=@@yes\n[other]\nkey=" + foreign + "\n");
    static QStringList said;
    said.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) { said << message; });
    {
        auto store = open();
        EXPECT_FALSE(store->readBool("enabled")) << "a byte array is not text";
        EXPECT_FALSE(store->readBool("dockLeft"));
        EXPECT_FALSE(store->readBool("showConsole")) << "a list";
        EXPECT_TRUE(store->readBool("showSystemKeys")) << "quoted text";
        EXPECT_FALSE(store->readBool("onboarded")) << "text that starts with @";
        store->storeBool("enabled", true);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(said.isEmpty()) << said.join("\n").toStdString();
    EXPECT_TRUE(messages.isEmpty());

    // A write keeps what it does not understand, byte for byte.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    EXPECT_THAT(after.toStdString(), ::testing::HasSubstr("enabled=true\n"));
    EXPECT_THAT(after.toStdString(), ::testing::HasSubstr("dockLeft=" + foreign.toStdString() + "\n"));
    EXPECT_THAT(after.toStdString(), ::testing::HasSubstr("[other]\nkey=" + foreign.toStdString() + "\n"));
    EXPECT_TRUE(open()->readBool("enabled"));
}

// The file is edited by hand or by another program while Zembrin runs; then the user changes a switch.
// The write keeps everything the file held: what is on disk wins, a value it lacks that the run knows
// is kept, and a file that cannot be read is moved aside first.
TEST_F(QtSettingsFileTest, AnEditWhileRunningLosesNothingAtTheNextChange) {
    const QByteArray start = "[General]\nenabled=true\nonboarded=true\nprofile=pixel7\n\n[other]\nkey=value\n";
    struct Case {
        const char* name;
        std::function<void(const QString& path)> edit;
        std::map<QString, QString> expected;  // beyond enabled=false and what the file started with
        bool movedAside;
    };
    auto append = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(bytes);
        };
    };
    auto replace = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
    };
    const Case cases[] = {
        {"stray text", append("this is not a setting\n"), {}, true},
        {"a foreign section", append("[tool]\nx=1\n"), {{"tool/x", "1"}}, false},
        {"a duplicated key", append("[General]\nprofile=tablet\n"), {{"profile", "tablet"}}, false},
        {"a file cut mid-line", replace("[General]\nenabled=true\nonboa"), {}, true},
        {"an emptied file", replace(""), {}, false},
        {"a directory instead",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QDir().mkpath(path));
         },
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        messages.clear();
        write(start);
        auto store = open();
        c.edit(path());
        store->storeBool("enabled", false);

        auto onDisk = qtplatform::SettingsFile::read(path());
        ASSERT_TRUE(onDisk);
        std::map<QString, QString> expected{
            {"enabled", "false"}, {"onboarded", "true"}, {"profile", "pixel7"}, {"other/key", "value"}};
        for (const auto& [key, value] : c.expected) expected[key] = value;
        for (const auto& [key, value] : expected) EXPECT_EQ(onDisk->value(key), value) << key.toStdString();
        EXPECT_EQ(onDisk->size(), static_cast<qsizetype>(expected.size()));
        ASSERT_EQ(messages.size(), c.movedAside ? 1 : 0) << messages.join("\n").toStdString();
        if (c.movedAside) {
            EXPECT_THAT(messages[0].toStdString(), ::testing::HasSubstr("moved to"));
            EXPECT_THAT(messages[0].toStdString(), ::testing::Not(::testing::HasSubstr("could not write")));
            EXPECT_TRUE(QFileInfo::exists(store->movedAside()));
        }
        EXPECT_FALSE(open()->readBool("enabled"));  // and the next run reads it
    }
}

TEST_F(QtSettingsFileTest, AWriteThatFailsSaysSoOnce) {
    QDir().mkpath(dir.path());
    QFile blocker(dir.filePath("zembrin"));  // a file where the settings' folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto store = open();
    store->storeBool("enabled", false);
    store->storeBool("dockLeft", true);
    ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    EXPECT_THAT(messages[0].toStdString(), ::testing::HasSubstr("could not write"));
    EXPECT_FALSE(store->readBool("enabled"));  // the run goes on with its settings
    EXPECT_TRUE(store->readBool("dockLeft"));
}

TEST(QtProfileFolder, ListsStampsAndReadsFilesAndSaysWhyOneCannotBeRead) {
    QTemporaryDir dir;
    qtplatform::ProfileFolder folder(dir.filePath("profiles"));
    EXPECT_TRUE(folder.names().empty()) << "no folder yet: no profiles";
    EXPECT_FALSE(folder.stamp("mine"));
    EXPECT_EQ(folder.read("mine", 100).outcome, platform::FileRead::Outcome::missing);

    QDir().mkpath(dir.filePath("profiles/folder.conf"));  // not a file
    auto put = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString("profiles/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put("mine.conf", "barY = 0.8\n");
    put("notes.txt", "not a profile");
    ASSERT_EQ(mkfifo(dir.filePath("profiles/pipe.conf").toLocal8Bit().constData(), 0600), 0);
    auto names = folder.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"mine"}));
    EXPECT_EQ(folder.pathOf("mine"), dir.filePath("profiles/mine.conf").toStdString());

    auto read = folder.read("mine", 100);
    EXPECT_EQ(read.outcome, platform::FileRead::Outcome::ok);
    EXPECT_EQ(read.bytes, "barY = 0.8\n");
    EXPECT_EQ(folder.read("mine", 4).bytes, "barY ") << "never more than the limit and one byte";

    const auto before = folder.stamp("mine");
    ASSERT_TRUE(before);
    put("mine.conf", "barY = 0.75\n");
    EXPECT_NE(folder.stamp("mine"), before) << "an edit shows";

    auto folderRead = folder.read("folder", 100);
    EXPECT_EQ(folderRead.outcome, platform::FileRead::Outcome::unreadable);
    EXPECT_FALSE(folderRead.reason.empty());
}

TEST(QtDisplays, QtGeometryBecomesGlobalPointsFromThePrimaryDisplaysCorner) {
    // A primary display that does not start at the root's corner: a smaller one lies to its left.
    const QRect primary(1024, 0, 1280, 800);
    struct Case {
        QRect rect;
        platform::Rect expected;
    };
    const Case cases[] = {
        {primary, {{0, 0}, {1280, 800}}},
        {QRect(1024, 30, 1280, 770), {{0, 30}, {1280, 770}}},           // a top panel takes the top 30 rows
        {QRect(0, 32, 1024, 768), {{-1024, 32}, {1024, 768}}},          // the display to the left
        {QRect(2304, -280, 1920, 1080), {{1280, -280}, {1920, 1080}}},  // a taller one to the right
    };
    for (const auto& c : cases) EXPECT_EQ(qtplatform::Displays::toGlobal(c.rect, primary), c.expected);
}

}  // namespace
