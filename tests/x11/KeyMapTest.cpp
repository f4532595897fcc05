// The translation of X11 input into the logic's numbers.
#include <gtest/gtest.h>  // before X11's headers, whose None macro breaks it

#include <X11/keysym.h>

#include "platform/Platform.h"
#include "platform/x11/KeyMap.h"

namespace {

namespace ef = platform::event_flag;
using x11::ModifierMasks;

TEST(KeyMap, FindsAltSuperAndLocksWhereverTheServerPutsThem) {
    struct Case {
        const char* name;
        x11::ModifierRows rows;
        ModifierMasks expected;
    };
    const Case cases[] = {
        {"usual layout",
         {{{XK_Shift_L}, {XK_Caps_Lock}, {XK_Control_L}, {XK_Alt_L, XK_Meta_L}, {XK_Num_Lock}, {}, {XK_Super_L}, {}}},
         {Mod1Mask, Mod4Mask, Mod2Mask, 0}},
        {"alt on Mod3, scroll lock on Mod5, no num lock",
         {{{XK_Shift_L}, {XK_Caps_Lock}, {XK_Control_L}, {}, {}, {XK_Alt_R}, {XK_Super_R}, {XK_Scroll_Lock}}},
         {Mod3Mask, Mod4Mask, 0, Mod5Mask}},
        {"nothing bound falls back to Mod1 and Mod4", {}, {Mod1Mask, Mod4Mask, 0, 0}},
    };
    for (const auto& c : cases) {
        const ModifierMasks m = x11::modifierMasks(c.rows);
        EXPECT_EQ(m.alt, c.expected.alt) << c.name;
        EXPECT_EQ(m.super, c.expected.super) << c.name;
        EXPECT_EQ(m.numLock, c.expected.numLock) << c.name;
        EXPECT_EQ(m.scrollLock, c.expected.scrollLock) << c.name;
    }
}

TEST(KeyMap, LockCombinationsCoverEveryLockStateOnce) {
    const auto all = x11::lockCombinations({Mod1Mask, Mod4Mask, Mod2Mask, Mod5Mask});
    EXPECT_EQ(all.size(), 8u);
    EXPECT_EQ(all.front(), 0u);  // the unlocked grab first
    EXPECT_NE(std::find(all.begin(), all.end(), LockMask | Mod2Mask | Mod5Mask), all.end());

    // An unmapped scroll lock must not produce duplicate grabs (a duplicate XGrabKey is harmless, but
    // its removal would be attempted twice and the count would hide a missing lock).
    const auto noScroll = x11::lockCombinations({Mod1Mask, Mod4Mask, Mod2Mask, 0});
    EXPECT_EQ(noScroll, (std::vector<unsigned>{0, LockMask, Mod2Mask, LockMask | Mod2Mask}));
}

TEST(KeyMap, ModifierStateBecomesFlagBitsAndLocksAreNotModifiers) {
    const ModifierMasks m{Mod1Mask, Mod4Mask, Mod2Mask, 0};
    struct Case {
        unsigned state;
        uint64_t flags;
    };
    const Case cases[] = {
        {0, 0},
        {LockMask | Mod2Mask, 0},  // Caps Lock and NumLock lit: still "no modifier"
        {ShiftMask, ef::shift},
        {ControlMask | Mod1Mask, ef::control | ef::option},
        {ControlMask | Mod1Mask | ShiftMask | Mod2Mask, ef::control | ef::option | ef::shift},
        {Mod4Mask, ef::command},
        {Button1Mask | Mod3Mask, 0},  // pointer buttons and unbound modifiers carry no flag
    };
    for (const auto& c : cases) EXPECT_EQ(x11::flagsOf(c.state, m), c.flags) << "state " << c.state;
}

TEST(KeyMap, KeysButtonsAndWheelDirection) {
    namespace kc = platform::key_code;
    const std::pair<unsigned long, std::optional<int64_t>> keys[] = {
        {XK_Left, kc::left},   {XK_Right, kc::right},
        {XK_Down, kc::down},   {XK_Up, kc::up},
        {XK_space, kc::space}, {XK_f, kc::f},
        {XK_F, kc::f},         {XK_m, kc::m},
        {XK_a, std::nullopt},  {XK_KP_Down, std::nullopt},
    };
    for (const auto& [sym, code] : keys) EXPECT_EQ(x11::keyCodeOf(sym), code) << "keysym " << sym;

    // Side buttons: 8 means next (3), 9 previous (4); the wheel buttons are never side buttons.
    EXPECT_EQ(x11::buttonNumberOf(8), 3);
    EXPECT_EQ(x11::buttonNumberOf(9), 4);
    EXPECT_EQ(x11::buttonNumberOf(2), 2);
    EXPECT_EQ(x11::buttonNumberOf(4), 0);

    // The next episode scrolls by −40 pixels: that is the wheel turned down (button 5).
    EXPECT_EQ(x11::wheelButtonFor(-40), 5u);
    EXPECT_EQ(x11::wheelButtonFor(40), 4u);
    EXPECT_EQ(x11::wheelButtonFor(-1), 5u);
    EXPECT_EQ(x11::wheelButtonFor(0), 0u);
}

}  // namespace
