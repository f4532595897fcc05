// Translation between X11 input and the logic's words: keysyms to keys, modifier
// state to modifier bits, pointer buttons to buttons, scroll pixels to wheel
// clicks. Pure functions, no connection needed.
#pragma once

#include <X11/X.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Platform.h"

namespace x11 {

/// Which modifier bits (Mod1…Mod5) carry Alt, Super, NumLock and ScrollLock on this server.
struct ModifierMasks {
    unsigned alt = Mod1Mask;
    unsigned super = Mod4Mask;
    unsigned numLock = Mod2Mask;
    unsigned scrollLock = 0;  // often not mapped to any modifier
};

/// The eight modifier rows (Shift, Lock, Control, Mod1 … Mod5), each with the keysyms bound to it.
using ModifierRows = std::array<std::vector<unsigned long>, 8>;

/// Finds Alt, Super, NumLock and ScrollLock in the server's modifier mapping.
ModifierMasks modifierMasks(const ModifierRows& rows);

/// The logic's key for a keysym (arrows, space, F, M, Enter, Escape), if it is one of them.
std::optional<platform::Key> keyOf(unsigned long keysym);

/// The logic's modifier bits for an X modifier state: Shift, Control, Alt and Super; locks are left out.
uint32_t modifiersOf(unsigned state, const ModifierMasks& masks);

/// Every combination of Lock, NumLock and ScrollLock (starting with none), without duplicates:
/// a passive grab must be repeated under each, or a lit Caps Lock would let the key through.
std::vector<unsigned> lockCombinations(const ModifierMasks& masks);

/// The logic's button for an X pointer button: 2 the middle one, 8 back, 9 forward; else other.
platform::Button buttonOf(unsigned xButton);

/// The X wheel button for one pixel-unit scroll event: 4 (up) for a positive delta, 5 (down) for a
/// negative one, 0 for none. A core wheel click has no size, so one event becomes one click, whatever
/// its size: a burst's length lies in its number of steps.
unsigned wheelButtonFor(int32_t pixelDelta);

/// The keysyms of the keys claimed while interception applies, and of the hotkey.
inline constexpr unsigned long claimedKeysyms[] = {0xff51 /*Left*/, 0xff53 /*Right*/, 0xff52 /*Up*/,
                                                   0xff54 /*Down*/, 0x0020 /*space*/, 0x0066 /*f*/};
inline constexpr unsigned long hotkeyKeysym = 0x006d;  // m
/// The keysyms claimed besides those while the touch points are calibrated: Enter saves, Escape cancels.
inline constexpr unsigned long calibrationKeysyms[] = {0xff0d /*Return*/, 0xff8d /*KP_Enter*/, 0xff1b /*Escape*/};
/// The claimed side buttons.
inline constexpr unsigned claimedButtons[] = {8, 9};

}  // namespace x11
