// The tray icon in a tray of the XEmbed kind: either click opens the menu,
// Control+Q in the open menu quits the program, and the icon reads on the
// panel whatever its colours, in the host's own foreground where it states one.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

#include "Harness.h"

namespace {

/// Shown override-redirect top-level windows of the process: its open menus.
int popups(pid_t pid) { return static_cast<int>(e2e::popupsOf(pid).size()); }

bool waitUntil(const std::function<bool()>& done, double seconds = 3) {
    const double end = e2e::now() + seconds;
    while (e2e::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

double luminance(unsigned long rgb) {
    return 0.2126 * ((rgb >> 16) & 0xff) + 0.7152 * ((rgb >> 8) & 0xff) + 0.0722 * (rgb & 0xff);
}

class TrayIcon : public ::testing::Test {
protected:
    void start(unsigned long background, std::optional<unsigned long> foreground) {
        host.emplace(background, foreground);
        zembrin = std::make_unique<e2e::Zembrin>();
        ASSERT_TRUE(zembrin->waitReady(input)) << zembrin->output();
        ASSERT_TRUE(host->waitIcon()) << "no icon docked\n" << zembrin->output();
    }
    void TearDown() override {
        if (HasFailure() && zembrin) std::fprintf(stderr, "zembrin said:\n%s\n", zembrin->output().c_str());
        zembrin.reset();
        host.reset();
    }
    /// The icon as drawn, once it has stopped changing. Docked is not yet drawn: a plain square of the
    /// panel's colour does not count, however long it stays.
    std::vector<unsigned long> icon(int& width) {
        std::vector<unsigned long> last, now;
        waitUntil([&] {
            last = std::exchange(now, host->iconPixels(width));
            const bool drawn = std::adjacent_find(now.begin(), now.end(), std::not_equal_to<>()) != now.end();
            return drawn && now == last;
        });
        return now;
    }

    e2e::Input input;
    std::optional<e2e::TrayHost> host;
    std::unique_ptr<e2e::Zembrin> zembrin;
};

TEST_F(TrayIcon, EitherClickOpensTheMenuAndControlQThereQuits) {
    start(0xf0f0f0, std::nullopt);
    int x, y;
    host->iconCentre(x, y);
    ASSERT_EQ(popups(zembrin->pid()), 0);
    for (unsigned button : {1u, 3u}) {
        input.moveTo(x, y);
        input.button(button, true);
        input.button(button, false);
        EXPECT_TRUE(waitUntil([&] { return popups(zembrin->pid()) == 1; })) << "button " << button;
        input.tap("Escape");
        EXPECT_TRUE(waitUntil([&] { return popups(zembrin->pid()) == 0; })) << "button " << button;
    }

    input.moveTo(x, y);
    input.button(1, true);
    input.button(1, false);
    ASSERT_TRUE(waitUntil([&] { return popups(zembrin->pid()) == 1; }));
    input.key("Control_L", true);
    input.tap("q");
    input.key("Control_L", false);
    EXPECT_EQ(zembrin->waitExit(3), std::optional<int>(0)) << "Control+Q did not quit";
}

TEST_F(TrayIcon, ReadsOnLightAndDarkPanelsThatStateNoColours) {
    for (unsigned long background : {0xf0f0f0ul, 0x202020ul}) {
        start(background, std::nullopt);
        int width = 0;
        const auto pixels = icon(width);
        ASSERT_FALSE(pixels.empty());
        // The glyph's strokes and dot stand out from the panel, light or dark.
        const long contrasting = std::count_if(pixels.begin(), pixels.end(), [&](unsigned long p) {
            return std::abs(luminance(p) - luminance(background)) > 110;
        });
        EXPECT_GE(contrasting, 30) << std::hex << "panel " << background;
        TearDown();
    }
}

TEST_F(TrayIcon, TakesTheForegroundTheHostStatesAndFollowsItsChanges) {
    start(0x303030, 0x80c0ff);
    int width = 0;
    auto pixels = icon(width);
    ASSERT_EQ(width, 22);
    // The centre of the glyph's dot is solid.
    EXPECT_EQ(pixels[11 * width + 11], 0x80c0ffu) << std::hex << pixels[11 * width + 11];

    host->setForeground(0xffa040);
    EXPECT_TRUE(waitUntil([&] { return host->iconPixels(width)[11 * width + 11] == 0xffa040u; }))
        << std::hex << host->iconPixels(width)[11 * width + 11];
}

}  // namespace
