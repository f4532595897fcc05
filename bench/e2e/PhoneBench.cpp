// Figures for zembrin driving the stand-in phone on Xvfb with openbox: the time
// from an injected key (or button) to the phone's state line, per command, and
// the phone's CPU and memory. Reports numbers; passes or fails nothing.
//
//   phone_bench [PRESSES]     (20 presses per command unless given)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Harness.h"
#include "Process.h"
#include "XServer.h"

namespace {

using bench::cpuPercentOver;
using bench::cpuSeconds;
using bench::sleepFor;
using bench::statusMB;

// One command's results: a press answered by a state line adds its delay to ms, one that timed out
// adds to missing, so the two together give the presses timed.
struct Row {
    explicit Row(std::string name) : what(std::move(name)) {}
    std::string what;
    std::vector<double> ms;
    int missing = 0;
};

// Sorts a copy, since the row is const. The median is the element at half the size: of 20 delays
// that is index 10, the eleventh smallest, with no averaging of the middle two. The empty case
// returns before front() and back() are read.
void print(const Row& r) {
    std::vector<double> v = r.ms;
    std::sort(v.begin(), v.end());
    // Padded by characters, not bytes: the names hold arrows.
    std::string name = "  " + r.what;
    size_t shown = 0;
    // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so → takes three bytes but adds
    // one.
    for (const char c : name) shown += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    // A name of 36 characters or more still gets one space; without the test the unsigned
    // subtraction would wrap to a huge count.
    name.append(shown < 36 ? 36 - shown : 1, ' ');
    if (v.empty()) {
        std::printf("%sno state line in %d presses\n", name.c_str(), r.missing);
        return;
    }
    std::printf("%sn %2zu   median %7.1f ms   min %7.1f   max %7.1f", name.c_str(), v.size(), v[v.size() / 2],
                v.front(), v.back());
    if (r.missing) std::printf("   (%d without a line)", r.missing);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, which max raises to 1, so each loop below runs at
    // least once.
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // Line buffering shows each line as it is printed, even when the output goes to a pipe or
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testx::XServer server(true);
    if (!server.ok()) {
        std::fprintf(stderr, "phone_bench: could not start Xvfb and openbox\n");
        return 1;
    }
    e2e::Input input;
    e2e::Phone phone;
    const XID window = phone.window(input, 15);
    // At least one state line must exist from here on, because states().back() is read later to
    // learn whether the phone plays.
    if (!phone.waitLines(1, 15) || !window || !input.activate(window)) {
        std::fprintf(stderr, "phone_bench: the phone did not start (%zu lines, window %lx):\n%s\n",
                     phone.states().size(), window, phone.output().c_str());
        return 1;
    }
    e2e::Zembrin zembrin({"--mirror", "zembrin-phone"});
    if (!zembrin.waitReady(input) || !zembrin.waitClaiming(input, true)) {
        std::fprintf(stderr, "phone_bench: zembrin did not start:\n%s\n", zembrin.output().c_str());
        return 1;
    }
    input.moveTo(20, 20);
    std::printf("zembrin → zembrin-phone on Xvfb + openbox (%s build), %d presses per command\n\n", ZEMBRIN_BUILD_TYPE,
                presses);

    // Injects, then waits for the next state line: its delay in ms, or nothing after 3 s.
    auto timed = [&](const std::function<void()>& act, Row& row) {
        // The count before the press is also the index of the line it should bring: with 7 lines
        // so far, it waits for 8 and reads states()[7].
        const size_t before = phone.states().size();
        // Read before the injection, so the cost of injecting is part of the delay.
        const double sent = e2e::now();
        act();
        if (phone.waitLines(before + 1, 3))
            row.ms.push_back(1000 * (phone.states()[before].time - sent));
        else
            ++row.missing;
    };
    auto key = [&](const char* name) { return [&input, name] { input.tap(name); }; };
    auto button = [&](unsigned b) {
        return [&input, b] {
            input.button(b, true);
            input.button(b, false);
        };
    };

    // The CPU window opens here and spans the pauses between presses too, so the figure is an
    // average over the whole driven run, not a cost per press.
    const double cpu0 = cpuSeconds(phone.pid()), t0 = e2e::now();
    Row space{"space (play/pause)"}, f{"F (clear screen)"};
    // Space toggles, so whether the phone plays afterwards depends on the count and on lost
    // presses. The check after the loop asks the phone instead, and its extra space joins the same
    // row: 20 presses can show n 21.
    for (int i = 0; i < presses; ++i) {
        timed(key("space"), space);
        sleepFor(0.3);
        timed(key("f"), f);
        sleepFor(0.3);
    }
    // Seeks alternate so the position stays inside the episode; paused, so it stays put.
    if (phone.states().back().playing) timed(key("space"), space);
    sleepFor(0.3);
    Row right{"→ tapped (seek +5 s)"}, left{"← tapped (seek −5 s)"};
    for (int i = 0; i < presses; ++i) {
        timed(key("Right"), right);
        sleepFor(0.5);
        timed(key("Left"), left);
        sleepFor(0.5);
    }
    Row held{"→ held: key down → 2×"}, letGo{"→ held: key up → 1×"};
    // Press and release are injected separately, not with tap, so that each edge gets its own row.
    for (int i = 0; i < presses; ++i) {
        timed([&] { input.key("Right", true); }, held);
        sleepFor(0.3);
        timed([&] { input.key("Right", false); }, letGo);
        sleepFor(0.3);
    }
    Row down{"↓ (next episode)"}, up{"↑ (previous episode)"}, b8{"button 8 (next)"}, b9{"button 9 (previous)"};
    // Each next is followed by a previous, so a pass ends on the episode it began with, provided
    // no press is lost.
    for (int i = 0; i < presses; ++i) {
        timed(key("Down"), down);
        sleepFor(0.6);
        timed(key("Up"), up);
        sleepFor(0.6);
        timed(button(8), b8);
        sleepFor(0.6);
        timed(button(9), b9);
        sleepFor(0.6);
    }
    // Taken before printing, so the window closes with the last pause. 3 CPU seconds over 60 s
    // would give 5 %.
    const double busyCpu = 100.0 * (cpuSeconds(phone.pid()) - cpu0) / (e2e::now() - t0);

    std::printf("key or button → state line\n");
    for (const Row* r : {&space, &f, &right, &left, &held, &letGo, &down, &up, &b8, &b9}) print(*r);

    // Pausing first fixes the state: the rest figure needs a paused phone, and the single space
    // after it then starts playback for the last figure.
    if (phone.states().back().playing) input.tap("space");
    // Lets the change of state settle before the 10 s window opens.
    sleepFor(1);
    const double paused = cpuPercentOver(phone.pid(), 10);
    input.tap("space");
    sleepFor(1);
    const double playing = cpuPercentOver(phone.pid(), 10);
    std::printf("\nzembrin-phone\n");
    std::printf("  CPU while driven above      %5.1f %%\n", busyCpu);
    std::printf("  CPU paused, at rest (10 s)  %5.1f %%\n", paused);
    std::printf("  CPU playing (10 s)          %5.1f %%\n", playing);
    std::printf("  resident memory             %5.1f MB (peak %.1f MB)\n", statusMB(phone.pid(), "VmRSS"),
                statusMB(phone.pid(), "VmHWM"));
    zembrin.stop(SIGTERM);
    return 0;
}
