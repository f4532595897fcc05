// Figures for the real program on an X server (Xvfb with openbox), beside a peer
// measured in the same run, its swipes taking turns with Zembrin's while
// Zembrin's console is docked: xbindkeys running "xdotool click --repeat 20
// --delay 15 5" (the wheel burst a Linux user would script) on Page Down, and
// an xdotool drag of 20 moves 15 ms apart on Page Up; Down itself is Zembrin's
// while the window is frontmost. Reports key-to-event latency, the swipe's
// cadence as received in both swipe styles,
// the long-press threshold, CPU use idle and while following the mirroring
// window, resident memory, and how often the machine alone wakes a sleeping
// thread late. Passes or fails nothing. Options: desktop_bench --help.
#include <X11/X.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"
#include "Process.h"
#include "XServer.h"

namespace {

using e2e::Received;

constexpr double stepInterval = 0.015;

struct Summary {
    double median = 0, p99 = 0, min = 0, max = 0;
    size_t count = 0;
};

Summary summarize(std::vector<double> values) {
    Summary s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.count = values.size();
    s.median = values[values.size() / 2];
    s.p99 = values[std::min(values.size() - 1, static_cast<size_t>(std::ceil(values.size() * 0.99)) - 1)];
    s.min = values.front();
    s.max = values.back();
    return s;
}

std::vector<Received> only(const std::vector<Received>& all, int type, unsigned detail) {
    std::vector<Received> picked;
    for (const auto& r : all)
        if (r.type == type && (type == MotionNotify || r.detail == detail)) picked.push_back(r);
    return picked;
}

using bench::sleepFor;

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " (1 min), " + five + " (5 min)";
}

/// Milliseconds the host did not run this machine's processors (steal time, all
/// processors together): a virtual machine's stalls, which no program inside it can avoid.
double stealMs() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    long long user, nice, system, idle, iowait, irq, softirq, steal = 0;
    in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    return double(steal) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

/// How often this machine wakes a sleeping thread late on its own: a thread per
/// processor, pinned and at real-time priority (when allowed) so that no program
/// here can hold it up, sleeping to every millisecond. A virtual machine's host
/// takes a processor away now and then for a millisecond or more, busy or idle;
/// a wake-up that falls in such a stall is late, whoever asked for it, and
/// every step of a swipe needs a few wake-ups (the sender, the X server, the
/// window). The share of late wake-ups is the share of time the processors
/// were away.
struct Floor {
    long wakes = 0, over05 = 0, over1 = 0;
    double worst = 0;
    bool realtime = true;
};

Floor machineFloor(double seconds) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    sched_getaffinity(0, sizeof mine, &mine);
    std::vector<Floor> perCpu(static_cast<size_t>(CPU_COUNT(&mine)));
    std::vector<std::thread> threads;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &mine)) continue;
        threads.emplace_back([cpu, seconds, &f = perCpu[threads.size()]] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            const sched_param high{2};  // above Zembrin's input thread, which asks for 1
            f.realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &high) == 0;
            auto ns = [] {
                timespec t;
                clock_gettime(CLOCK_MONOTONIC, &t);
                return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
            };
            const long long period = 1'000'000, end = ns() + static_cast<long long>(seconds * 1e9);
            for (long long due = ns() + period; due < end; due += period) {
                const timespec at{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
                const long long woke = ns();
                const double late = double(woke - due) / 1e6;
                ++f.wakes;
                f.over05 += late > 0.5;
                f.over1 += late > 1;
                f.worst = std::max(f.worst, late);
                if (woke - due > period) due = woke;  // count a long stall once
            }
        });
    }
    for (auto& t : threads) t.join();
    Floor all;
    for (const Floor& f : perCpu) {
        all.wakes += f.wakes, all.over05 += f.over05, all.over1 += f.over1;
        all.worst = std::max(all.worst, f.worst);
        all.realtime = all.realtime && f.realtime;
    }
    return all;
}

using bench::cpuPercentOver;
using bench::cpuSeconds;

double residentMB(pid_t pid) { return bench::statusMB(pid); }

/// What the window received after each injected key, for a later look beside Zembrin's trace.
class Recording {
public:
    explicit Recording(const std::string& path) {
        if (!path.empty()) out_ = std::make_unique<std::ofstream>(path);
    }
    void add(const char* what, double sent, const std::vector<Received>& received) {
        if (!out_) return;
        *out_ << "sent " << what << " " << static_cast<long long>(sent * 1e9) << "\n";
        for (const auto& r : received)
            *out_ << "recv " << r.type << " " << r.detail << " " << static_cast<long long>(r.time * 1e9) << " " << r.x
                  << " " << r.y << "\n";
    }

private:
    std::unique_ptr<std::ofstream> out_;
};

/// Key → the first event at the window, and → the first button press.
struct Latency {
    Summary first, button;
};

/// Presses of space (the click), `spacing` apart; with 0.15 s the console is still animating the last one.
Latency pressLatency(e2e::Target& target, e2e::Input& input, int count, double spacing, Recording& recording) {
    std::vector<double> first, button;
    for (int i = 0; i < count; ++i) {
        target.clear();
        const double sent = e2e::now();
        input.key("space", true);
        input.key("space", false);
        if (target.waitFor([](const auto& all) { return !only(all, ButtonRelease, 1).empty(); }, 2)) {
            const auto all = target.received();
            first.push_back(all.front().time - sent);
            button.push_back(only(all, ButtonPress, 1).front().time - sent);
            recording.add("space", sent, all);
        }
        sleepFor(spacing);
    }
    return {summarize(first), summarize(button)};
}

/// A swipe's steps as the window received them.
struct Cadence {
    std::vector<double> steps, bursts, first;
    std::vector<double> moves;  // drag: the steps between two moves (the press comes through the window manager)
    // The same, of the swipes during which the steal counter did not move: a
    // stall the host causes falls on either sender by chance and says nothing
    // about either. The counter moves in 10 ms ticks and misses many short
    // stalls, so this is a coarse filter; the floor line says how often the
    // machine stalls at all.
    std::vector<double> quietSteps, quietMoves;
    int swipes = 0, quietSwipes = 0;
    static Summary deviation(const std::vector<double>& of, double from = stepInterval) {
        std::vector<double> d;
        for (double s : of) d.push_back(std::fabs(s - from));
        return summarize(d);
    }
    Summary deviation() const { return deviation(steps); }
    double within(double tolerance) const {
        if (steps.empty()) return 0;
        const auto n = std::count_if(steps.begin(), steps.end(),
                                     [&](double s) { return std::fabs(s - stepInterval) <= tolerance; });
        return 100.0 * double(n) / double(steps.size());
    }
};

enum class Style { scroll, drag };

/// Taps `key` and reads the burst it brings, adding it to `cadence`: scroll, 20
/// wheel clicks (first to last 285 ms); drag, the press and 20 moves (press to
/// the last move 300 ms), then the release.
void swipe(e2e::Target& target, e2e::Input& input, const char* key, Style style, Recording& recording,
           Cadence& cadence) {
    target.clear();
    const double stealBefore = stealMs();
    const double sent = e2e::now();
    input.tap(key);
    std::vector<double> times;
    if (style == Style::scroll) {
        target.waitFor([](const auto& all) { return only(all, ButtonPress, 5).size() >= 20; }, 2);
        sleepFor(0.05);
        for (const auto& r : only(target.received(), ButtonPress, 5)) times.push_back(r.time);
    } else {
        target.waitFor([](const auto& all) { return !only(all, ButtonRelease, 1).empty(); }, 2);
        const auto all = target.received();
        bool down = false;
        int lastX = -1, lastY = -1;
        for (const auto& r : all) {
            if (r.type == ButtonPress && r.detail == 1) {
                down = true;
                times.push_back(r.time);
                lastX = r.x, lastY = r.y;
            } else if (down && r.type == MotionNotify && (r.x != lastX || r.y != lastY)) {
                times.push_back(r.time);
                lastX = r.x, lastY = r.y;
            } else if (r.type == ButtonRelease && r.detail == 1) {
                break;
            }
        }
    }
    const auto all = target.received();
    recording.add(key, sent, all);
    if (!all.empty()) cadence.first.push_back(all.front().time - sent);
    const bool quiet = stealMs() == stealBefore;
    ++cadence.swipes;
    cadence.quietSwipes += quiet;
    for (size_t k = 1; k < times.size(); ++k) {
        const double step = times[k] - times[k - 1];
        cadence.steps.push_back(step);
        if (quiet) cadence.quietSteps.push_back(step);
        if (style == Style::drag && k >= 2) {
            cadence.moves.push_back(step);
            if (quiet) cadence.quietMoves.push_back(step);
        }
    }
    if (times.size() == 21 - (style == Style::scroll ? 1 : 0)) cadence.bursts.push_back(times.back() - times.front());
}

/// Zembrin's swipes (Down) and the peer's (peerKey, when it runs) in turns, 0.8 s
/// apart (past the cool-down): both meet the same machine, the same console and
/// the same recording.
std::pair<Cadence, Cadence> swipes(e2e::Target& target, e2e::Input& input, int count, Style style, const char* peerKey,
                                   Recording& recording) {
    int x, y, w, h;
    target.geometry(x, y, w, h);
    Cadence ours, peer;
    for (int i = 0; i < count; ++i) {
        input.moveTo(20, 20);  // Zembrin brings the cursor back here afterwards
        swipe(target, input, "Down", style, recording, ours);
        sleepFor(0.8);
        if (!peerKey) continue;
        input.moveTo(x + w / 2, y + h / 2);  // the peer's wheel clicks go where the cursor is
        swipe(target, input, peerKey, style, recording, peer);
        sleepFor(0.8);
    }
    return {ours, peer};
}

void reportCadence(const char* who, const Cadence& c, const char* burstGoal) {
    const auto dev = c.deviation(), steps = summarize(c.steps), bursts = summarize(c.bursts),
               first = summarize(c.first);
    std::printf(
        "  %-22s %3zu steps: deviation from 15 ms p99 %.3f ms, max %.3f ms; shortest step %.3f ms; "
        "within 1 ms %.0f %%, within 0.5 ms %.0f %%\n",
        who, steps.count, dev.p99 * 1e3, dev.max * 1e3, steps.min * 1e3, c.within(0.001), c.within(0.0005));
    std::printf(
        "  %-22s %3zu bursts: median %.3f ms, min %.3f, max %.3f (goal %s); key → first event median %.3f ms, "
        "max %.3f ms\n",
        "", bursts.count, bursts.median * 1e3, bursts.min * 1e3, bursts.max * 1e3, burstGoal, first.median * 1e3,
        first.max * 1e3);
    if (!c.moves.empty()) {
        const auto moves = Cadence::deviation(c.moves);
        std::printf("  %-22s %3zu steps between moves: deviation p99 %.3f ms, max %.3f ms; shortest %.3f ms\n", "",
                    moves.count, moves.p99 * 1e3, moves.max * 1e3, summarize(c.moves).min * 1e3);
    }
}

/// Zembrin started with these arguments, ready and claiming the pad keys.
std::unique_ptr<e2e::Zembrin> startZembrin(e2e::Input& input, const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& settings, const std::string& trace) {
    if (trace.empty())
        unsetenv("ZEMBRIN_TRACE");
    else
        setenv("ZEMBRIN_TRACE", trace.c_str(), 1);
    auto zembrin = std::make_unique<e2e::Zembrin>(arguments, settings);
    unsetenv("ZEMBRIN_TRACE");
    if (!zembrin->waitReady(input) || !zembrin->waitClaiming(input, true)) {
        std::fprintf(stderr, "desktop_bench: zembrin did not start:\n%s\n", zembrin->output().c_str());
        return nullptr;
    }
    sleepFor(0.5);  // the console docked and painted
    return zembrin;
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false, hidden = false, realtime = true, latencyOnly = false;
    std::string traceDirectory;
    const char* usage =
        "usage: desktop_bench [--quick] [--latency] [--hidden] [--no-realtime] [--trace DIR]\n"
        "  --quick        fewer samples, 10 s CPU and floor windows (about 3.5 minutes instead of 6)\n"
        "  --latency      key presses only, twice as many, after a 10 s floor (under 2 minutes): for A/B pairs\n"
        "  --hidden       the console switched off\n"
        "  --no-realtime  Zembrin's input thread at ordinary priority\n"
        "  --trace DIR    Zembrin's timeline (ZEMBRIN_TRACE) and what the window received, per swipe style,\n"
        "                 into DIR\n";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            quick = true;
        } else if (a == "--latency") {
            latencyOnly = true;
        } else if (a == "--hidden") {
            hidden = true;
        } else if (a == "--no-realtime") {
            realtime = false;
        } else if (a == "--trace" && i + 1 < argc) {
            traceDirectory = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::printf("%s", usage);
            return 0;
        } else {
            if (a == "--trace")
                std::fprintf(stderr, "desktop_bench: --trace needs a directory\n%s", usage);
            else
                std::fprintf(stderr, "desktop_bench: unknown option %s\n%s", a.c_str(), usage);
            return 2;
        }
    }
    const int presses = latencyOnly ? 120 : 60, swipeCount = quick ? 20 : 30, holds = quick ? 10 : 20;
    const double cpuWindow = quick ? 10 : 60, floorWindow = quick || latencyOnly ? 10 : 30;
    auto traceFile = [&](const char* name) {
        if (traceDirectory.empty()) return std::string();
        std::filesystem::create_directories(traceDirectory);
        return std::filesystem::absolute(traceDirectory + "/" + name).string();
    };
    // Before anything else runs, so that it measures the machine alone.
    const Floor floor = machineFloor(floorWindow);
    const std::vector<std::string> settings =
        hidden ? std::vector<std::string>{"showConsole=false"} : std::vector<std::string>{};

    testx::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "desktop_bench: could not start Xvfb and openbox\n");
        return 1;
    }
    e2e::Input input;
    e2e::Target target("zembrin-target", 400, 40, 360, 720);
    e2e::Target other("other-app", 40, 40, 200, 200);
    input.activate(target.window());
    std::printf("Zembrin on Xvfb + openbox (%s build), console %s, input thread %s; load average at the start %s\n\n",
                ZEMBRIN_BUILD_TYPE, hidden ? "off" : "docked", realtime ? "real-time if allowed" : "ordinary",
                loadAverage().c_str());

    // ---- the peer, what a Linux user would script: xbindkeys running xdotool, on
    // keys Zembrin leaves alone, so that it runs beside Zembrin in the same run.
    // Page Down: the wheel burst; Page Up: a drag along the same line as Zembrin's.
    const std::string peerDirectory = std::filesystem::temp_directory_path() / "zembrin-bench-peer";
    std::filesystem::create_directories(peerDirectory);
    {
        int x, y, w, h;
        target.geometry(x, y, w, h);
        const int cx = x + w / 2, from = y + h * 70 / 100, to = y + h * 30 / 100;
        std::ostringstream drag;
        drag << "xdotool mousemove " << cx << " " << from << " mousedown 1";
        for (int k = 1; k <= 20; ++k) drag << " sleep 0.015 mousemove " << cx << " " << from + (to - from) * k / 20;
        drag << " mouseup 1";
        std::ofstream rc(peerDirectory + "/xbindkeysrc");
        rc << "\"xdotool click --repeat 20 --delay 15 5\"\n    Next\n";
        rc << "\"" << drag.str() << "\"\n    Prior\n";
    }
    const pid_t xbindkeys =
        testx::spawn({"xbindkeys", "-n", "-f", peerDirectory + "/xbindkeysrc"}, {}, peerDirectory + "/output.txt");
    bool peerReady = false;
    // xbindkeys starts its Scheme interpreter first: on a busy machine that takes seconds.
    for (int i = 0; i < 2000 && !peerReady; ++i) {
        peerReady = input.keyGrabbedByOthers("Next") && input.keyGrabbedByOthers("Prior");
        if (!peerReady) sleepFor(0.01);
    }

    // ---- scroll style: latency, cadence, long press, CPU, memory
    auto withPriority = [&](std::vector<std::string> arguments) {
        if (!realtime) arguments.push_back("--no-realtime");
        return arguments;
    };
    auto zembrin = startZembrin(input, withPriority({"--swipe", "scroll"}), settings, traceFile("scroll.trace"));
    if (!zembrin) return 1;
    const double startMB = residentMB(zembrin->pid());
    Recording scrollRecording(traceFile("scroll.recv"));
    input.moveTo(20, 20);
    const Latency settled = pressLatency(target, input, presses, 0.8, scrollRecording);
    const Latency busy = pressLatency(target, input, presses, 0.15, scrollRecording);

    // The same path without Zembrin in it: an unclaimed key straight to the window.
    std::vector<double> baseline;
    for (int i = 0; i < presses; ++i) {
        target.clear();
        const double sent = e2e::now();
        input.key("a", true);
        if (target.waitFor([](const auto& all) { return !all.empty(); }, 2))
            baseline.push_back(target.received().front().time - sent);
        input.key("a", false);
        sleepFor(0.02);
    }
    const Summary b = summarize(baseline);
    std::printf(
        "key press → first synthetic event (presses of space: the move onto the play point, then the click; "
        "goal: median ≤ 1.2 ms, max ≤ 3 ms)\n");
    auto row = [](const char* what, const Latency& l) {
        std::printf(
            "  %-32s first event median %.3f ms, p99 %.3f, max %.3f   button-down median %.3f ms, max "
            "%.3f\n",
            what, l.first.median * 1e3, l.first.p99 * 1e3, l.first.max * 1e3, l.button.median * 1e3,
            l.button.max * 1e3);
    };
    char label[64];
    std::snprintf(label, sizeof label, "0.8 s apart (%zu):", settled.first.count);
    row(label, settled);
    std::snprintf(label, sizeof label, "0.15 s apart, animating (%zu):", busy.first.count);
    row(label, busy);
    std::printf("  the injection and recording alone (an unclaimed key to the window): median %.3f ms, p99 %.3f ms\n\n",
                b.median * 1e3, b.p99 * 1e3);
    const double perWake05 = double(floor.over05) / double(std::max(1L, floor.wakes)),
                 perWake1 = double(floor.over1) / double(std::max(1L, floor.wakes));
    auto printFloor = [&] {
        std::printf(
            "the machine alone, before the run: a thread per processor (%s) sleeping to every millisecond for "
            "%.0f s woke over 0.5 ms late %ld times in %ld (%.3f %%), over 1 ms %ld times (%.3f %%), at worst "
            "%.3f ms",
            floor.realtime ? "real-time" : "ordinary priority, real-time not allowed", floorWindow, floor.over05,
            floor.wakes, perWake05 * 100, floor.over1, perWake1 * 100, floor.worst);
    };
    if (latencyOnly) {
        zembrin->stop(SIGTERM);
        printFloor();
        std::printf("\n");
        return 0;
    }

    const double stealAtSwipes = stealMs();
    const auto [scroll, peerScroll] =
        swipes(target, input, swipeCount, Style::scroll, peerReady ? "Next" : nullptr, scrollRecording);
    const double stealScroll = stealMs() - stealAtSwipes;

    std::vector<double> thresholds;
    for (int i = 0; i < holds; ++i) {
        target.clear();
        const double pressed = e2e::now();
        input.key("Right", true);
        target.waitFor([](const auto& all) { return !only(all, ButtonPress, 1).empty(); }, 2);
        const auto downs = only(target.received(), ButtonPress, 1);
        if (!downs.empty()) thresholds.push_back(downs.front().time - pressed);
        sleepFor(0.1);
        input.key("Right", false);
        sleepFor(0.15);
    }
    const Summary t = summarize(thresholds);

    input.activate(other.window());
    zembrin->waitClaiming(input, false);
    sleepFor(1);
    const double idle = cpuPercentOver(zembrin->pid(), cpuWindow);
    input.activate(target.window());
    zembrin->waitClaiming(input, true);
    sleepFor(1);
    const double following = cpuPercentOver(zembrin->pid(), cpuWindow);
    const double endMB = residentMB(zembrin->pid());
    zembrin->stop(SIGTERM);

    // ---- drag style: presses while animating, and the flings
    zembrin = startZembrin(input, withPriority({"--swipe", "drag"}), settings, traceFile("drag.trace"));
    if (!zembrin) return 1;
    Recording dragRecording(traceFile("drag.recv"));
    input.moveTo(20, 20);
    const Latency dragBusy = pressLatency(target, input, presses, 0.15, dragRecording);
    const double stealBeforeDrag = stealMs();
    const auto [drag, peerDrag] =
        swipes(target, input, swipeCount, Style::drag, peerReady ? "Prior" : nullptr, dragRecording);
    const double stealDuringSwipes = stealMs() - stealBeforeDrag + stealScroll;
    const double dragMB = residentMB(zembrin->pid());
    zembrin->stop(SIGTERM);

    testx::stop(xbindkeys, SIGTERM);
    std::filesystem::remove_all(peerDirectory);

    std::printf(
        "swipe cadence, %d swipes each, Zembrin's and the peer's in turns (goal: p99 deviation ≤ 0.5 ms, shortest "
        "step ≥ 14 ms, both better than the peer's)\n",
        swipeCount);
    reportCadence("Zembrin, scroll:", scroll, "285 ± 1 ms");
    if (peerReady) reportCadence("peer, wheel clicks:", peerScroll, "285 ± 1 ms");
    reportCadence("Zembrin, drag:", drag, "300 ± 1 ms");
    if (peerReady) reportCadence("peer, drag:", peerDrag, "300 ± 1 ms");
    if (!peerReady) std::printf("  the peer did not start (are xbindkeys and xdotool installed?)\n");
    std::printf("\n");
    if (peerReady && !peerScroll.steps.empty() && !peerDrag.moves.empty() && !scroll.first.empty()) {
        // Evenness is the deviation from 15 ms either way. The shortest step is
        // shown beside the mean: a sender whose every step runs late (the
        // peer's bursts last 289 ms) has longer steps, not a steadier rhythm.
        auto ratios = [](const char* what, const Cadence& zembrin, const Cadence& peer,
                         std::vector<double> Cadence::*all, std::vector<double> Cadence::*quietOnes) {
            const std::vector<double>&ours = zembrin.*all, &theirs = peer.*all;
            const Summary d = Cadence::deviation(ours), peerD = Cadence::deviation(theirs);
            auto mean = [](const std::vector<double>& v) {
                double sum = 0;
                for (double x : v) sum += x;
                return v.empty() ? 0 : sum / double(v.size());
            };
            std::printf(
                "  %-14s deviation p99 %.3f ms against %.3f (%.2f× the peer's), max %.3f against %.3f  %s\n"
                "  %-14s shortest step %.3f ms against %.3f (goal ≥ 14 ms); mean step %.3f ms against %.3f\n",
                what, d.p99 * 1e3, peerD.p99 * 1e3, d.p99 / peerD.p99, d.max * 1e3, peerD.max * 1e3,
                d.p99 < peerD.p99 ? "p99 better" : "p99 NOT better", "", summarize(ours).min * 1e3,
                summarize(theirs).min * 1e3, mean(ours) * 1e3, mean(theirs) * 1e3);
            // The rhythm alone: the peer's steps all run about 0.3 ms long, which the deviation
            // from 15 ms counts against it at every step.
            const Summary o = Cadence::deviation(ours, mean(ours)), peerO = Cadence::deviation(theirs, mean(theirs));
            std::printf("  %-14s from each sender's own mean step: deviation p99 %.3f ms against %.3f  %s\n", "",
                        o.p99 * 1e3, peerO.p99 * 1e3, o.p99 < peerO.p99 ? "p99 better" : "p99 NOT better");
            const Summary q = Cadence::deviation(zembrin.*quietOnes), peerQ = Cadence::deviation(peer.*quietOnes);
            if (q.count && peerQ.count)
                std::printf(
                    "  %-14s swipes with no steal tick (Zembrin %d of %d, peer %d of %d): deviation p99 %.3f ms "
                    "against %.3f, max %.3f against %.3f  %s\n",
                    "", zembrin.quietSwipes, zembrin.swipes, peer.quietSwipes, peer.swipes, q.p99 * 1e3,
                    peerQ.p99 * 1e3, q.max * 1e3, peerQ.max * 1e3, q.p99 < peerQ.p99 ? "p99 better" : "p99 NOT better");
        };
        std::printf("Zembrin beside the peer in this run:\n");
        ratios("wheel clicks:", scroll, peerScroll, &Cadence::steps, &Cadence::quietSteps);
        ratios("drag moves:", drag, peerDrag, &Cadence::moves, &Cadence::quietMoves);
        std::printf("  key → first wheel click: median %.3f ms against %.3f (%.1f× faster)\n\n",
                    summarize(scroll.first).median * 1e3, summarize(peerScroll.first).median * 1e3,
                    summarize(peerScroll.first).median / summarize(scroll.first).median);
    }

    std::printf(
        "presses of space with the drag style, 0.15 s apart, animating (%zu): first event median %.3f ms, "
        "max %.3f ms\n\n",
        dragBusy.first.count, dragBusy.first.median * 1e3, dragBusy.first.max * 1e3);
    std::printf("long-press threshold (%zu holds): median %.3f ms, min %.3f, max %.3f   (goal: 300 ± 2 ms)\n\n",
                t.count, t.median * 1e3, t.min * 1e3, t.max * 1e3);
    std::printf("CPU over %.0f s\n", cpuWindow);
    std::printf("  idle, mirroring window inactive: %.3f %%   (goal ≤ 0.1 %%)\n", idle);
    std::printf("  mirroring window active, console following at 4 Hz: %.3f %%   (goal ≤ 0.5 %%)\n\n", following);
    std::printf("resident memory: after start-up %.1f MB, at the end %.1f MB (drag run %.1f MB)   (goal ≤ 50 MB)\n",
                startMB, endMB, dragMB);
    std::printf(
        "load average at the end %s; the host held the machine's processors back for %.0f ms during "
        "the swipes (steal time, both processors)\n",
        loadAverage().c_str(), stealDuringSwipes);
    printFloor();
    std::printf(
        "; with three wake-ups in a step's way (the sender, the X server, the window), that is about %.1f and "
        "%.1f of %zu steps\n",
        3 * perWake05 * double(scroll.steps.size()), 3 * perWake1 * double(scroll.steps.size()), scroll.steps.size());
    return 0;
}
