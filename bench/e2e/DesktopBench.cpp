// Figures for the real program on an X server (Xvfb with openbox): key-to-event
// latency, the swipe's cadence as received, the long-press threshold, CPU use
// idle and while following the mirroring window, and resident memory. Reports
// numbers; passes or fails nothing.
//
//   desktop_bench [--quick]     (--quick: fewer samples and 10 s CPU windows)
#include <X11/X.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"
#include "XServer.h"

namespace {

using e2e::Received;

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
    for (const auto& r : all) {
        if (r.type == type && r.detail == detail) picked.push_back(r);
    }
    return picked;
}

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

/// User plus system CPU seconds of a process so far.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

/// Resident memory in MB.
double residentMB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double cpuPercentOver(pid_t pid, double seconds) {
    const double c0 = cpuSeconds(pid), t0 = e2e::now();
    sleepFor(seconds);
    return 100.0 * (cpuSeconds(pid) - c0) / (e2e::now() - t0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int presses = quick ? 50 : 100, swipes = quick ? 5 : 20, holds = quick ? 10 : 20;
    const double cpuWindow = quick ? 10 : 60;

    testx::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "desktop_bench: could not start Xvfb and openbox\n");
        return 1;
    }
    e2e::Input input;
    e2e::Target target("zembrin-target", 400, 40, 360, 720);
    e2e::Target other("other-app", 40, 40, 200, 200);
    input.activate(target.window());
    e2e::Zembrin zembrin;
    if (!zembrin.waitReady(input) || !zembrin.waitClaiming(input, true)) {
        std::fprintf(stderr, "desktop_bench: zembrin did not start:\n%s\n", zembrin.output().c_str());
        return 1;
    }
    const double startMB = residentMB(zembrin.pid());
    std::printf("Zembrin on Xvfb + openbox (%s build)\n\n", ZEMBRIN_BUILD_TYPE);

    // Latency: injected space to the first synthetic event (the click's button-down) at the window.
    // Spaced 0.8 s apart, the console's press-and-glow animation of the previous key has ended;
    // back to back (0.15 s) the main thread may be painting that animation when the key arrives.
    auto measure = [&](int count, double spacing) {
        std::vector<double> latency;
        for (int i = 0; i < count; ++i) {
            target.clear();
            const double sent = e2e::now();
            input.key("space", true);
            input.key("space", false);
            if (target.waitFor([](const auto& all) { return !only(all, ButtonRelease, 1).empty(); }, 2))
                latency.push_back(only(target.received(), ButtonPress, 1).front().time - sent);
            sleepFor(spacing);
        }
        return summarize(latency);
    };
    input.moveTo(20, 20);
    const Summary settled = measure(quick ? 50 : 60, 0.8), busy = measure(presses, 0.15);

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
    auto b = summarize(baseline);
    std::printf("key press → first synthetic event (presses of space; goal: median ≤ 1.2 ms)\n");
    std::printf("  0.8 s apart (%zu):   median %.3f ms   p99 %.3f ms   max %.3f ms\n", settled.count,
                settled.median * 1e3, settled.p99 * 1e3, settled.max * 1e3);
    std::printf("  0.15 s apart (%zu): median %.3f ms   p99 %.3f ms   max %.3f ms   (the console still animating)\n",
                busy.count, busy.median * 1e3, busy.p99 * 1e3, busy.max * 1e3);
    std::printf("  the injection and recording alone (an unclaimed key to the window): median %.3f ms, p99 %.3f ms\n\n",
                b.median * 1e3, b.p99 * 1e3);

    // Swipe cadence as received.
    std::vector<double> intervals, deviations, durations;
    for (int i = 0; i < swipes; ++i) {
        target.clear();
        input.tap("Down");
        target.waitFor([](const auto& all) { return only(all, ButtonPress, 5).size() >= 20; }, 2);
        const auto clicks = only(target.received(), ButtonPress, 5);
        for (size_t k = 1; k < clicks.size(); ++k) {
            const double gap = clicks[k].time - clicks[k - 1].time;
            intervals.push_back(gap);
            deviations.push_back(std::fabs(gap - 0.015));
        }
        if (clicks.size() >= 2) durations.push_back(clicks.back().time - clicks.front().time);
        sleepFor(0.5);  // past the cool-down
    }
    auto in = summarize(intervals), dev = summarize(deviations), dur = summarize(durations);
    std::printf("swipe cadence (%d swipes, %zu intervals)\n", swipes, in.count);
    std::printf("  interval median %.3f ms   deviation from 15 ms: p99 %.3f ms, max %.3f ms   (goal: p99 ≤ 0.5 ms)\n",
                in.median * 1e3, dev.p99 * 1e3, dev.max * 1e3);
    std::printf("  burst duration median %.3f ms   min %.3f   max %.3f   (goal: 285 ± 2 ms)\n\n", dur.median * 1e3,
                dur.min * 1e3, dur.max * 1e3);

    // Long-press threshold: right arrow held, time to the button going down on the hold point.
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
    auto t = summarize(thresholds);
    std::printf("long-press threshold (%zu holds)\n", t.count);
    std::printf("  median %.3f ms   min %.3f   max %.3f   (goal: 300 ± 2 ms)\n\n", t.median * 1e3, t.min * 1e3,
                t.max * 1e3);

    // CPU: idle with the mirroring window inactive, then following it (console at 4 Hz).
    input.activate(other.window());
    zembrin.waitClaiming(input, false);
    sleepFor(1);
    const double idle = cpuPercentOver(zembrin.pid(), cpuWindow);
    input.activate(target.window());
    zembrin.waitClaiming(input, true);
    sleepFor(1);
    const double following = cpuPercentOver(zembrin.pid(), cpuWindow);
    std::printf("CPU over %.0f s\n", cpuWindow);
    std::printf("  idle, mirroring window inactive: %.3f %%   (goal ≤ 0.1 %%)\n", idle);
    std::printf("  mirroring window active, console following at 4 Hz: %.3f %%   (goal ≤ 0.5 %%)\n\n", following);

    std::printf("resident memory\n  after start-up %.1f MB   at the end %.1f MB   (goal ≤ 50 MB)\n", startMB,
                residentMB(zembrin.pid()));
    zembrin.stop(SIGTERM);
    return 0;
}
