/*
 * Stateless lookups between X input values and the platform's keys, modifier bits and buttons. The
 * masks that modifierMasks finds in the server's modifier rows feed modifiersOf, which reads an
 * event's state with them, and lockCombinations, which lists the lock states. The other functions
 * depend on their argument alone.
 */
#include "platform/x11/KeyMap.h"

#include <X11/keysym.h>

#include <algorithm>

#include "platform/Platform.h"

namespace x11 {

ModifierMasks modifierMasks(const ModifierRows& rows) {
    // Zero means not found yet; numLock and scrollLock stay zero when no row binds them.
    ModifierMasks masks{0, 0, 0, 0};
    // Rows 3…7 are Mod1…Mod5; Shift, Lock and Control have fixed meanings.
    for (int row = 3; row < 8; ++row) {
        // A row's index is its bit's position: row 3 gives 8 (Mod1Mask), row 6 gives 64
        // (Mod4Mask).
        const unsigned bit = 1u << row;
        for (unsigned long sym : rows[row]) {
            // The lowest row wins: with Alt on Mod1 and Meta on Mod4, alt stays Mod1.
            if ((sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R) && !masks.alt)
                masks.alt = bit;
            if ((sym == XK_Super_L || sym == XK_Super_R) && !masks.super) masks.super = bit;
            if (sym == XK_Num_Lock && !masks.numLock) masks.numLock = bit;
            if (sym == XK_Scroll_Lock && !masks.scrollLock) masks.scrollLock = bit;
        }
    }
    // A server with no Alt or Super binding still uses the conventional bits.
    if (!masks.alt) masks.alt = Mod1Mask;
    if (!masks.super) masks.super = Mod4Mask;
    return masks;
}

std::optional<platform::Key> keyOf(unsigned long keysym) {
    using platform::Key;
    switch (keysym) {
        case XK_Left: return Key::left;
        case XK_Right: return Key::right;
        case XK_Down: return Key::down;
        case XK_Up: return Key::up;
        case XK_space: return Key::space;
        case XK_f:
        case XK_F: return Key::f;
        case XK_m:
        case XK_M: return Key::m;
        case XK_Return:
        case XK_KP_Enter: return Key::enter;
        case XK_Escape: return Key::escape;
        default: return std::nullopt;
    }
}

uint32_t modifiersOf(unsigned state, const ModifierMasks& masks) {
    namespace modifier = platform::modifier;
    uint32_t modifiers = 0;
    if (state & ShiftMask) modifiers |= modifier::shift;
    if (state & ControlMask) modifiers |= modifier::control;
    if (masks.alt && (state & masks.alt)) modifiers |= modifier::alt;
    if (masks.super && (state & masks.super)) modifiers |= modifier::super;
    return modifiers;
}

std::vector<unsigned> lockCombinations(const ModifierMasks& masks) {
    const unsigned locks[] = {LockMask, masks.numLock, masks.scrollLock};
    std::vector<unsigned> combos;
    // Each bit of subset picks one lock. With NumLock on 16 and ScrollLock 0, subsets 4 to 7
    // repeat 0 to 3, leaving 0, 2, 16 and 18.
    for (unsigned subset = 0; subset < 8; ++subset) {
        unsigned mask = 0;
        for (int i = 0; i < 3; ++i)
            if (subset & (1u << i)) mask |= locks[i];
        if (std::find(combos.begin(), combos.end(), mask) == combos.end()) combos.push_back(mask);
    }
    return combos;
}

platform::Button buttonOf(unsigned xButton) {
    using platform::Button;
    switch (xButton) {
        case 2: return Button::middle;
        case 8: return Button::back;
        case 9: return Button::forward;
        // Buttons 1 and 3 end up here too.
        default: return Button::other;
    }
}

unsigned wheelButtonFor(int32_t pixelDelta) {
    if (pixelDelta > 0) return Button4;
    if (pixelDelta < 0) return Button5;
    return 0;
}

}  // namespace x11
