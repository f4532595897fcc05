// What the views ask of an X11 desktop directly, kept apart so no other view
// file sees Xlib's macros. Every call is a harmless no-op off X11.
#pragma once

class QWidget;

namespace zembrin::ui::X11Desktop {

/// Whether the views run on an X11 display.
bool active();
/// Whether a compositing manager runs, so translucent windows show what lies behind.
bool compositing();
/// Asks the compositor to blur what lies behind the window (honoured by KWin; ignored elsewhere).
void requestBlurBehind(QWidget* window);

}  // namespace zembrin::ui::X11Desktop
