/*
 * Pins down how the settings reach the store: a read with nothing stored gives a fallback and
 * writes nothing, while an assignment is in the store's write log by the time it returns, with no
 * clock to advance. The simulated desktop plays the store, so each test acts on the shared
 * settings and then looks at the desktop's write log or stored values. Values planted in the store
 * have to be there before the settings are read. The last tests need no desktop and check the
 * built-in app profile, the arithmetic done on it and its equality.
 */
#include <cmath>
#include <limits>

#include "Fixture.h"
#include "Settings.h"

namespace zembrin::testing {
namespace {

using platform::StoredValue;

class SettingsTest : public ZembrinTest {};

TEST_F(SettingsTest, FirstRunReadsFallbacksAndWritesNothing) {
    auto& s = Settings::shared();
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.showConsole);
    EXPECT_FALSE(s.dockLeft);
    EXPECT_TRUE(s.showSystemKeys);
    EXPECT_FALSE(s.onboarded);
    EXPECT_EQ(s.longPress, 0.3);
    EXPECT_EQ(s.mouseNextButton, platform::Button::back);  // the side button X numbers 8
    EXPECT_EQ(s.mousePrevButton, platform::Button::forward);
    EXPECT_TRUE(desk.settingWrites().empty());
    // Nothing is stored although the switch reads true, so the value above can only be the
    // fallback.
    EXPECT_FALSE(desk.storedSetting("enabled"));

    s.dockLeft = true;
    // The whole log is compared, so the one assignment makes exactly one write and the reads
    // before it made none.
    EXPECT_EQ(desk.settingWrites(), (std::vector<std::pair<std::string, bool>>{{"dockLeft", true}}));
}

// Two switches are set against their fallbacks and one is left alone. After the restart the first
// two must come from the store, while the third still reads its fallback and still has no stored
// entry, so a changed fallback would reach users who never touched that switch.
TEST_F(SettingsTest, StoredValueWinsAfterRestartAndFallbacksAreNeverStored) {
    Settings::shared().enabled = false;
    Settings::shared().onboarded = true;
    restart();
    auto& s = Settings::shared();
    EXPECT_FALSE(s.enabled);
    EXPECT_TRUE(s.onboarded);
    EXPECT_TRUE(s.showConsole);
    EXPECT_FALSE(desk.storedSetting("showConsole"));
}

// A subscriber runs before the new value is in place, so reading the setting inside the callback
// gives the old one. Setting true over true still notifies and writes. The second assignment then
// records {true, 1}: the old value, and the single write left by the first.
TEST_F(SettingsTest, AssignmentNotifiesThenSetsThenWritesEvenWhenUnchanged) {
    auto& s = Settings::shared();
    struct Seen {
        bool value;
        std::size_t writes;
    };
    std::vector<Seen> seen;
    // Samples the switch and the length of the write log at the moment of the call, which is what
    // makes the order visible afterwards.
    s.subscribe([&] { seen.push_back({s.enabled, desk.settingWrites().size()}); });

    s.enabled = true;  // unchanged
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].value);
    EXPECT_EQ(seen[0].writes, 0u);  // notified before the write
    EXPECT_EQ(desk.settingWrites().back(), (std::pair<std::string, bool>{"enabled", true}));

    s.enabled = false;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].value);  // notified before the value changed
    EXPECT_EQ(seen[1].writes, 1u);
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(desk.storedSetting("enabled"), StoredValue{false});
}

// Each switch gets the opposite of its fallback, and the log is compared as a whole and in order.
// A key shared by two switches, a missing write or an extra one would all fail here.
TEST_F(SettingsTest, EverySwitchWritesItsOwnKey) {
    auto& s = Settings::shared();
    s.enabled = false;
    s.showConsole = false;
    s.dockLeft = true;
    s.showSystemKeys = false;
    s.onboarded = true;
    EXPECT_EQ(desk.settingWrites(), (std::vector<std::pair<std::string, bool>>{{"enabled", false},
                                                                               {"showConsole", false},
                                                                               {"dockLeft", true},
                                                                               {"showSystemKeys", false},
                                                                               {"onboarded", true}}));
}

// A value that another program stored with another type is read by the store's
// boolean rule: non-zero numbers, and text starting with Y, T or a digit 1-9.
struct ForeignValue {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    StoredValue stored;
    bool reads;
};
class ForeignValueTest : public ZembrinTest, public ::testing::WithParamInterface<ForeignValue> {};

// The same value goes under two keys because their fallbacks differ: dockLeft falls back to false,
// enabled to true. A stored value that was ignored would therefore give two different answers. The
// list shows it best: it reads false even for enabled, so a value that can't be converted counts
// as false and not as absent.
TEST_P(ForeignValueTest, ReadByTheBooleanRule) {
    desk.storeSetting("dockLeft", GetParam().stored);
    desk.storeSetting("enabled", GetParam().stored);
    EXPECT_EQ(Settings::shared().dockLeft.get(), GetParam().reads);
    EXPECT_EQ(Settings::shared().enabled.get(), GetParam().reads);
    // Reading a foreign value doesn't write it back as a boolean.
    EXPECT_TRUE(desk.settingWrites().empty());
}

// The text cases cover what may precede the deciding character: spaces in "  1", a sign in "+y"
// and zeros in "007", which is true because of the 7. A lone "0" has nothing after the zero and
// reads false.
INSTANTIATE_TEST_SUITE_P(Settings, ForeignValueTest,
                         ::testing::Values(ForeignValue{"int_zero", int64_t{0}, false},
                                           ForeignValue{"int_two", int64_t{2}, true},
                                           ForeignValue{"int_negative", int64_t{-1}, true},
                                           ForeignValue{"real_zero", 0.0, false}, ForeignValue{"real_half", 0.5, true},
                                           ForeignValue{"text_YES", std::string("YES"), true},
                                           ForeignValue{"text_true", std::string("true"), true},
                                           ForeignValue{"text_false", std::string("false"), false},
                                           ForeignValue{"text_no", std::string("no"), false},
                                           ForeignValue{"text_spaced_one", std::string("  1"), true},
                                           ForeignValue{"text_signed_y", std::string("+y"), true},
                                           ForeignValue{"text_zero_seven", std::string("007"), true},
                                           ForeignValue{"text_zero", std::string("0"), false},
                                           ForeignValue{"text_empty", std::string(""), false},
                                           ForeignValue{"list", std::vector<std::string>{"YES"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The points and bar positions are fractions of the picture, so x 0.5 on a picture 400 wide lies
// 200 from its left edge. Exact comparison suits these doubles, since they are stored and not
// computed.
TEST(AppProfileTest, BuiltInValues) {
    auto p = AppProfile::builtIn();
    EXPECT_EQ(p.id, "hongguo");
    EXPECT_EQ(p.name, "红果短剧");
    EXPECT_EQ(p.stepPixels, 40);
    EXPECT_EQ(p.steps, 20);
    EXPECT_EQ(p.stepInterval, 0.015);
    EXPECT_EQ(p.nextDirection, -1);
    EXPECT_EQ(p.cooldown, 0.45);
    EXPECT_EQ(p.seekSeconds, 5);
    EXPECT_EQ(p.episodeSecs, 38);
    EXPECT_EQ(p.barY, 0.876);
    EXPECT_EQ(p.barLeft, 0.04);
    EXPECT_EQ(p.barRight, 0.92);
    EXPECT_EQ(p.playPoint, (platform::Point{0.5, 0.45}));
    EXPECT_EQ(p.cleanPoint, (platform::Point{0.862, 0.912}));
    EXPECT_EQ(p.holdPoint, (platform::Point{0.85, 0.5}));
}

// The direction's sign turns the step around: 40 × -1 × +1 = -40 for next and +40 for previous. A
// seek covers (0.92 - 0.04) × 5 / 38 ≈ 0.1158 of the picture's width.
TEST(AppProfileTest, SwipeStepAndSeekFraction) {
    auto p = AppProfile::builtIn();
    EXPECT_EQ(static_cast<int32_t>(p.stepPixels * p.nextDirection * +1), -40);
    EXPECT_EQ(static_cast<int32_t>(p.stepPixels * p.nextDirection * -1), 40);
    EXPECT_NEAR((p.barRight - p.barLeft) * p.seekSeconds / p.episodeSecs, 0.1158, 5e-5);
}

TEST(AppProfileTest, Equality) {
    auto a = AppProfile::builtIn();
    auto b = a;
    EXPECT_EQ(a, b);
    b.name = "别的";
    EXPECT_NE(a, b);

    // NaN is unequal to itself, so a profile holding one differs even from its own copy. Code that
    // compares profiles to detect a change would see one every time.
    auto withNaN = a;
    withNaN.barY = std::numeric_limits<double>::quiet_NaN();
    auto copyWithNaN = withNaN;
    EXPECT_NE(withNaN, copyWithNaN);

    auto point = a;
    point.holdPoint.y += 0.001;
    EXPECT_NE(a, point);
}

}  // namespace
}  // namespace zembrin::testing
