// The phone's finger (the left button on the XTest pointer) never stays down after
// Zembrin ends, however it ends. The X server keeps an XTest button down after the
// client that pressed it is gone: without a guardian, a kill in the middle of a swipe,
// a seek or a hold leaves the phone mid-drag or at 2×, and the next start's first press
// only lifts that finger. The real zembrin and the real stand-in phone, under Xvfb and
// openbox; the finger is read from the XTest pointer's own state, the phone's side from
// its state lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "Harness.h"
#include "XServer.h"

namespace {

using e2e::PhoneState;

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The live guardians started by the Zembrin whose settings are in that directory (they carry its
/// environment), with their parents.
std::vector<std::pair<pid_t, pid_t>> guardiansOf(const std::string& configDirectory) {
    const std::string wanted = "XDG_CONFIG_HOME=" + configDirectory;
    std::vector<std::pair<pid_t, pid_t>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (readFile(entry.path() / "comm") != "zembrin-guard\n") continue;
        std::string environment = readFile(entry.path() / "environ");  // empty once it has exited
        std::replace(environment.begin(), environment.end(), '\0', '\n');
        if (("\n" + environment).find("\n" + wanted + "\n") == std::string::npos) continue;
        const std::string fields = readFile(entry.path() / "stat");  // pid (comm) state ppid …
        std::istringstream stat(fields.substr(fields.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        stat >> state >> parent;
        found.emplace_back(std::stoi(name), parent);
    }
    return found;
}

std::string show(const std::vector<PhoneState>& states) {
    std::string text;
    char line[160];
    for (const auto& s : states) {
        std::snprintf(line, sizeof line, "  %.3f episode %d %s %.2f s %d×\n", s.time, s.episode,
                      s.playing ? "playing" : "paused", s.position, s.speed);
        text += line;
    }
    return text;
}

class Finger : public ::testing::Test {
protected:
    void SetUp() override {
        phone = std::make_unique<e2e::Phone>();
        ASSERT_TRUE(phone->waitLines(1, 15)) << phone->output();
        window = phone->window(input, 15);
        ASSERT_NE(window, 0u) << phone->output();
        ASSERT_TRUE(input.activate(window));
    }
    void TearDown() override {
        if (zembrin && zembrin->pid() > 0) {
            EXPECT_EQ(zembrin->stop(SIGTERM), 0);
        }
        if (HasFailure()) {
            if (zembrin) std::fprintf(stderr, "zembrin said:\n%s\n", zembrin->output().c_str());
            std::fprintf(stderr, "the phone said:\n%s\nits states:\n%s", phone->output().c_str(),
                         show(phone->states()).c_str());
        }
        // Whatever happened, the next test starts with the key and the finger up.
        input.key("Right", false);
        if (e2e::xtestButtonDown(input.display(), 1)) input.button(1, false);
    }

    void startZembrin() {
        zembrin = std::make_unique<e2e::Zembrin>(std::vector<std::string>{"--mirror", "zembrin-phone"});
        ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
        ASSERT_TRUE(zembrin->waitClaiming(input, true)) << zembrin->output();
        input.moveTo(20, 20);  // away from the phone: each gesture brings the pointer and takes it back
    }

    /// Seconds from `from` until the finger is up, or nothing after the limit.
    std::optional<double> fingerUpWithin(double from, double limit) {
        while (e2e::xtestButtonDown(input.display(), 1)) {
            if (e2e::now() - from > limit) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return e2e::now() - from;
    }
    /// Waits until the phone has printed nothing for `quiet` seconds; its last state.
    PhoneState settled(double quiet = 0.7) {
        size_t seen = 0;
        double since = e2e::now();
        while (e2e::now() - since < quiet) {
            if (phone->states().size() != seen) seen = phone->states().size(), since = e2e::now();
            sleepFor(0.02);
        }
        return phone->states().back();
    }
    /// Holds → until the phone plays at 2× (its long press, 0.7 s after the key).
    void holdUntilTwice() {
        input.key("Right", true);
        const double end = e2e::now() + 2;
        while (phone->states().back().speed != 2 && e2e::now() < end) sleepFor(0.01);
        ASSERT_EQ(phone->states().back().speed, 2) << show(phone->states());
    }
    /// ↓ turns exactly one page: the next state line shows the next episode.
    void downTurnsAPage() {
        const PhoneState before = settled();
        const size_t lines = phone->states().size();
        input.tap("Down");
        ASSERT_TRUE(phone->waitLines(lines + 1, 3)) << "↓ turned no page";
        EXPECT_EQ(phone->states()[lines].episode, before.episode + 1) << show(phone->states());
        EXPECT_EQ(settled().episode, before.episode + 1) << show(phone->states());
    }

    e2e::Input input;
    XID window = 0;
    std::unique_ptr<e2e::Phone> phone;
    std::unique_ptr<e2e::Zembrin> zembrin;
};

enum class Gesture { swipe, seek, hold };

struct Cut {
    const char* name;
    Gesture gesture;
    int signal;
    int exitCode;  // -signal: killed by it
};

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.name; }

class CutShort : public Finger, public ::testing::WithParamInterface<Cut> {};

TEST_P(CutShort, TheFingerIsUpWithinASecondAndTheNextStartTurnsThePageAtOnce) {
    const Cut cut = GetParam();
    ASSERT_NO_FATAL_FAILURE(startZembrin());
    const auto guardians = guardiansOf(zembrin->configDirectory());
    ASSERT_EQ(guardians.size(), 1u) << "one guardian, Zembrin's child";
    EXPECT_EQ(guardians[0].second, zembrin->pid());

    switch (cut.gesture) {
        case Gesture::swipe:
            input.tap("Down");
            sleepFor(0.1);
            break;
        case Gesture::seek:
            input.tap("Right");
            sleepFor(0.15);
            break;
        case Gesture::hold: ASSERT_NO_FATAL_FAILURE(holdUntilTwice()); break;
    }
    ASSERT_TRUE(e2e::xtestButtonDown(input.display(), 1)) << "the finger is down when the signal comes";
    const double signalled = e2e::now();
    kill(zembrin->pid(), cut.signal);
    const auto up = fingerUpWithin(signalled, 1);
    EXPECT_EQ(zembrin->waitExit(5), cut.exitCode) << zembrin->output();
    input.key("Right", false);  // a hold's key, let go only now: its release would end the hold itself
    ASSERT_TRUE(up) << "the finger stayed down";
    std::printf("[ %s ] the finger was up %.1f ms after the signal\n", cut.name, *up * 1000);

    const PhoneState after = settled();
    EXPECT_EQ(after.speed, 1) << show(phone->states());
    if (cut.gesture == Gesture::hold) {
        EXPECT_LT(after.time - signalled, 1) << "back at 1× within a second";
    }
    EXPECT_FALSE(e2e::xtestButtonDown(input.display(), 1));
    for (int i = 0; i < 100 && !guardiansOf(zembrin->configDirectory()).empty(); ++i) sleepFor(0.01);
    EXPECT_THAT(guardiansOf(zembrin->configDirectory()), ::testing::IsEmpty()) << "the guardian outlived Zembrin";

    ASSERT_NO_FATAL_FAILURE(startZembrin());
    downTurnsAPage();
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutShort,
                         ::testing::Values(Cut{"KilledMidSwipe", Gesture::swipe, SIGKILL, -SIGKILL},
                                           Cut{"KilledMidSeek", Gesture::seek, SIGKILL, -SIGKILL},
                                           Cut{"KilledMidHold", Gesture::hold, SIGKILL, -SIGKILL},
                                           Cut{"HungUpMidHold", Gesture::hold, SIGHUP, 0},
                                           Cut{"AbortedMidSwipe", Gesture::swipe, SIGABRT, -SIGABRT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Finger, AFingerAnotherClientLeftDownIsLiftedWhenZembrinStarts) {
    int x, y, width, height;
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(input.display(), window, &attributes);
        Window child;
        XTranslateCoordinates(input.display(), window, DefaultRootWindow(input.display()), 0, 0, &x, &y, &child);
        width = attributes.width, height = attributes.height;
    }
    // Down on the video from a connection that then goes: the server keeps the button down.
    Display* other = XOpenDisplay(nullptr);
    XTestFakeMotionEvent(other, -1, x + width / 2, y + height * 3 / 10, CurrentTime);
    XTestFakeButtonEvent(other, 1, True, CurrentTime);
    XSync(other, False);
    XCloseDisplay(other);
    for (int i = 0; i < 200 && phone->states().back().speed != 2; ++i) sleepFor(0.01);
    ASSERT_EQ(phone->states().back().speed, 2) << "the finger is down: a long press";
    ASSERT_TRUE(e2e::xtestButtonDown(input.display(), 1));

    ASSERT_NO_FATAL_FAILURE(startZembrin());
    EXPECT_FALSE(e2e::xtestButtonDown(input.display(), 1)) << "lifted before Zembrin took its keys";
    EXPECT_EQ(settled().speed, 1) << show(phone->states());
    EXPECT_THAT(zembrin->output(), ::testing::HasSubstr("the left button was still down on the XTest pointer"));
    downTurnsAPage();
}

TEST_F(Finger, ASecondStartLeavesTheRunningCopysHoldAloneAndNoGuardianBehind) {
    ASSERT_NO_FATAL_FAILURE(startZembrin());
    ASSERT_NO_FATAL_FAILURE(holdUntilTwice());
    const size_t lines = phone->states().size();
    // Stopped, the running copy neither answers nor ends its hold: the second start gives up after
    // its wait and ends, the finger still down. It failed to run and says so, naming the copy to continue.
    kill(zembrin->pid(), SIGSTOP);
    e2e::Zembrin second({"--mirror", "zembrin-phone"});
    const auto ended = second.waitExit(10);
    sleepFor(0.2);  // a guardian left behind, or a lift at start, would have let go by now
    EXPECT_TRUE(e2e::xtestButtonDown(input.display(), 1)) << "the running copy's finger was lifted";
    EXPECT_THAT(guardiansOf(second.configDirectory()), ::testing::IsEmpty());
    kill(zembrin->pid(), SIGCONT);
    EXPECT_EQ(ended, 1) << second.output();
    const std::string pid = std::to_string(zembrin->pid());
    EXPECT_THAT(second.output(), ::testing::HasSubstr("another copy (process " + pid +
                                                      ") holds this display but is "
                                                      "stopped. Continue it (kill -CONT " +
                                                      pid + ")"));
    EXPECT_EQ(phone->states().size(), lines) << show(phone->states());

    input.key("Right", false);
    ASSERT_TRUE(phone->waitLines(lines + 1, 2));
    EXPECT_EQ(phone->states().back().speed, 1);
    EXPECT_EQ(guardiansOf(zembrin->configDirectory()).size(), 1u) << "the running copy's guardian stays";
}

// Every signal whose default is to end the program ends it in order (exit 0, the drain's way), its
// guardian with it; one ignored from the start (nohup) stays ignored.
TEST(EndingSignals, EachEndsZembrinInOrderAndItsGuardianWithIt) {
    e2e::Input input;
    for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXFSZ, SIGIO, SIGPWR,
                       SIGSTKFLT, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(signal));
        e2e::Zembrin zembrin;
        ASSERT_TRUE(zembrin.waitReady(input)) << zembrin.output();
        ASSERT_EQ(guardiansOf(zembrin.configDirectory()).size(), 1u);
        EXPECT_EQ(zembrin.stop(signal), 0) << zembrin.output();
        for (int i = 0; i < 100 && !guardiansOf(zembrin.configDirectory()).empty(); ++i) sleepFor(0.01);
        EXPECT_THAT(guardiansOf(zembrin.configDirectory()), ::testing::IsEmpty());
    }
}

TEST(EndingSignals, AHangupIgnoredFromTheStartStaysIgnored) {
    e2e::Input input;
    char pattern[] = "/tmp/zembrin-nohup-XXXXXX";
    const std::string config = mkdtemp(pattern);
    std::filesystem::create_directories(config + "/zembrin");
    std::ofstream(config + "/zembrin/zembrin.ini") << "[General]\nonboarded=true\n";
    const pid_t pid = testx::spawn({"nohup", ZEMBRIN_BINARY, "--mirror", "zembrin-target"},
                                   {"XDG_CONFIG_HOME=" + config}, config + "/output.txt");
    for (int i = 0; i < 1000 && !input.keyGrabbedByOthers("m", ControlMask | Mod1Mask); ++i) sleepFor(0.01);
    kill(pid, SIGHUP);
    EXPECT_FALSE(testx::waitExit(pid, std::chrono::milliseconds(1500))) << readFile(config + "/output.txt");
    EXPECT_EQ(testx::stop(pid, SIGTERM), 0);
    std::filesystem::remove_all(config);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    // Started from a script's background job, this process may ignore SIGINT and SIGQUIT, and so
    // would Zembrin: the tests ask for the defaults a terminal gives.
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) std::signal(signal, SIG_DFL);
    const rlimit noCore{0, 0};  // a crash the tests cause leaves no core file
    setrlimit(RLIMIT_CORE, &noCore);
    testx::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
