// A fresh set of services on a fresh simulated desktop for every test.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "Context.h"
#include "Mirror.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/Timeline.h"

namespace zembrin::testing {

class ZembrinTest : public ::testing::Test {
protected:
    ZembrinTest() { context.emplace(desk.platform()); }
    ~ZembrinTest() override { context.reset(); }

    /// The program ends and starts again; the desktop and the stored defaults stay.
    void restart() {
        context.reset();
        desk.endProgram();
        context.emplace(desk.platform());
    }

    static constexpr platform::ProcessId mirrorPid = 42;
    static constexpr platform::ProcessId otherPid = 77;
    static inline const platform::Rect mirrorFrame{{100, 50}, {400, 800}};

    /// Starts the mirroring app with one window; optionally frontmost.
    platform::WindowId launchMirror(bool front = true, platform::Rect frame = mirrorFrame) {
        desk.launch(mirrorPid, std::string(Mirror::programId));
        platform::WindowId window = desk.addWindow(mirrorPid, frame);
        if (front) desk.activate(mirrorPid);
        return window;
    }
    /// Starts another app and makes it frontmost.
    void activateOther() {
        desk.launch(otherPid, "org.example.editor");
        desk.activate(otherPid);
    }

    sim::SimDesktop desk;
    std::optional<Context> context;
};

#define EXPECT_TIMELINE(actual, ...)                                                        \
    do {                                                                                    \
        auto report_ = sim::compareTimeline((actual), std::vector<sim::Step>{__VA_ARGS__}); \
        EXPECT_TRUE(report_.empty()) << report_;                                            \
    } while (0)

}  // namespace zembrin::testing
