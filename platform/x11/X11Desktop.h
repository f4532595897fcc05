// What the views ask of an X11 desktop directly (shapes, stacking, the tray's colours),
// kept here so no view sees Xlib's macros. Every call is a harmless no-op off X11.
#pragma once

#include <QColor>
#include <functional>
#include <optional>

class QObject;
class QRegion;
class QWidget;

namespace x11::Desktop {

/// Whether the views run on an X11 display.
bool active();
/// Whether a compositing manager runs, so translucent windows show what lies behind.
bool compositing();
/// Makes the window let every pointer event through to whatever lies under it (an empty input shape).
void passInput(QWidget* window);
/// Makes the window take pointer events in region (its own coordinates, in points) only, and let every
/// other one through.
void takeInputIn(QWidget* window, const QRegion& region);
/// Asks the compositor to blur what lies behind the window (honoured by KWin; ignored elsewhere).
void requestBlurBehind(QWidget* window);
/// Keeps an override-redirect window above every window raised after it, while it is shown.
void stayAbove(QWidget* window);
/// The foreground colour the system tray states for its icons (_NET_SYSTEM_TRAY_COLORS), if it states one.
std::optional<QColor> trayForeground();
/// Calls changed whenever a tray appears or its stated colours change, for as long as owner lives.
void watchTray(QObject* owner, std::function<void()> changed);

}  // namespace x11::Desktop
