// The translation of X11 input into the logic's words.
#include <gtest/gtest.h>  // before X11's headers, whose None macro breaks it

#include <X11/keysym.h>

#include "platform/Platform.h"
#include "platform/x11/KeyMap.h"

namespace {

namespace modifier = platform::modifier;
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
        uint32_t flags;
    };
    const Case cases[] = {
        {0, 0},
        {LockMask | Mod2Mask, 0},  // Caps Lock and NumLock lit: still "no modifier"
        {ShiftMask, modifier::shift},
        {ControlMask | Mod1Mask, modifier::control | modifier::alt},
        {ControlMask | Mod1Mask | ShiftMask | Mod2Mask, modifier::control | modifier::alt | modifier::shift},
        {Mod4Mask, modifier::super},
        {Button1Mask | Mod3Mask, 0},  // pointer buttons and unbound modifiers carry no flag
    };
    for (const auto& c : cases) EXPECT_EQ(x11::modifiersOf(c.state, m), c.flags) << "state " << c.state;
}

TEST(KeyMap, KeysButtonsAndWheelDirection) {
    using platform::Key;
    const std::pair<unsigned long, std::optional<Key>> keys[] = {
        {XK_Left, Key::left},   {XK_Right, Key::right},
        {XK_Down, Key::down},   {XK_Up, Key::up},
        {XK_space, Key::space}, {XK_f, Key::f},
        {XK_F, Key::f},         {XK_m, Key::m},
        {XK_a, std::nullopt},   {XK_KP_Down, std::nullopt},
    };
    for (const auto& [sym, key] : keys) EXPECT_EQ(x11::keyOf(sym), key) << "keysym " << sym;

    // Side buttons: 8 is back (the next episode), 9 forward (the previous one); the wheel's are neither.
    using platform::Button;
    EXPECT_EQ(x11::buttonOf(8), Button::back);
    EXPECT_EQ(x11::buttonOf(9), Button::forward);
    EXPECT_EQ(x11::buttonOf(2), Button::middle);
    EXPECT_EQ(x11::buttonOf(4), Button::other);

    // The next episode scrolls by −40 pixels: that is the wheel turned down (button 5).
    EXPECT_EQ(x11::wheelButtonFor(-40), 5u);
    EXPECT_EQ(x11::wheelButtonFor(40), 4u);
    EXPECT_EQ(x11::wheelButtonFor(-1), 5u);
    EXPECT_EQ(x11::wheelButtonFor(0), 0u);
}

}  // namespace
