// The tap callback's cost for passed and claimed events, and the model's tap.
// Heap allocations per event are counted through a replaced operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Console.h"
#include "Context.h"
#include "KeyTap.h"
#include "Mirror.h"
#include "Settings.h"
#include "platform/sim/SimDesktop.h"

namespace {
// Constant-initialized, so allocations by static constructors that run before main can already be
// counted.
std::atomic<long> allocations{0};
}

// The replacements pair malloc with free; GCC cannot see that and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    // Relaxed order is enough because only the total matters. The default array new forwards here,
    // so arrays count too.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for running out of memory; asking for 1
    // byte avoids that.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace zembrin;
using platform::Key;

// The context is built from the desk's platform, so desk must stay declared first: it is then
// constructed before the context and destroyed after it.
struct World {
    sim::SimDesktop desk;
    Context context{desk.platform()};
    // Process 42 poses as the mirroring app with one window; front decides whether it is also the
    // active one.
    World(bool front) {
        desk.launch(42, std::string(Mirror::programId));
        desk.addWindow(42, {{100, 50}, {400, 800}});
        if (front) desk.activate(42);
        MirrorState::shared().start();
        KeyTap::shared().start();
        // These two results are dropped: the calls make sure any work done on first use happens
        // before the timed loop.
        Settings::shared();
        ConsoleController::shared();
    }
};

void callback(benchmark::State& state, bool front, platform::Input::Kind kind, Key key) {
    World world(front);
    const platform::Input event{kind, key};
    void* owner = &KeyTap::shared();
    // Read after World is built, so its set-up allocations stay out of the difference.
    long before = allocations.load();
    long iterations = 0;
    for (auto _ : state) {
        // Keeps the compiler from discarding a result that nothing else reads.
        benchmark::DoNotOptimize(keyTapCallback(event, owner));
        if (++iterations % 1024 == 0) {
            // Claimed presses queue display timers: let them run, off the clock.
            state.PauseTiming();
            world.desk.advance(1);
            state.ResumeTiming();
        }
    }
    // The average over the whole run: 2048 allocations in 1024 events would show as 2.
    state.counters["allocs/event"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(iterations));
}

using Kind = platform::Input::Kind;
void BM_PassedUnclaimedKey(benchmark::State& s) { callback(s, true, Kind::keyDown, Key::other); }
// The same press as in BM_ClaimedDownPress; only the app not being in front differs.
void BM_PassedNotFrontmost(benchmark::State& s) { callback(s, false, Kind::keyDown, Key::down); }
void BM_ClaimedRelease(benchmark::State& s) { callback(s, true, Kind::keyUp, Key::down); }
void BM_ClaimedDownPress(benchmark::State& s) { callback(s, true, Kind::keyDown, Key::down); }

// Calls the model directly, without the tap callback, so it can be compared with
// BM_ClaimedDownPress.
void BM_ConsoleModelTap(benchmark::State& state) {
    World world(true);
    ConsoleModel& model = *ConsoleController::shared().model;
    long iterations = 0;
    for (auto _ : state) {
        model.tap(PadKey::down);
        // As in callback, simulated time moves on every 1024 taps with the clock stopped, so
        // queued work does not pile up.
        if (++iterations % 1024 == 0) {
            state.PauseTiming();
            world.desk.advance(1);
            state.ResumeTiming();
        }
    }
}

BENCHMARK(BM_PassedUnclaimedKey);
BENCHMARK(BM_PassedNotFrontmost);
BENCHMARK(BM_ClaimedRelease);
BENCHMARK(BM_ClaimedDownPress);
BENCHMARK(BM_ConsoleModelTap);

}  // namespace

BENCHMARK_MAIN();
