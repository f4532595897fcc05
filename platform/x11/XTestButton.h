// A button left down on the XTest pointer. The server keeps an XTest button down
// after the client that pressed it is gone, and the window that had the press
// keeps its drag: on a phone, a finger that never lifts. Zembrin lifts such a
// button at start, and its guardian lifts it when Zembrin ends without doing so
// itself; the guardian runs without Qt, so this file uses Xlib alone.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

/// Whether the XTest pointer this connection posts through holds the button, by that device's own
/// state (XInput2): a real mouse's button held on the same pointer does not count.
bool xtestButtonDown(Display* display, unsigned button);

/// Releases the button on the XTest pointer if that device holds it, and waits until the server has
/// the release. True when it was down.
bool liftXTestButton(Display* display, unsigned button);

}  // namespace x11
