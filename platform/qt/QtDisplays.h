// Displays from QScreen, in global points: origin at the primary display's
// top-left, y down. Qt's own geometry counts from the root's corner instead.
//
// Points are Qt's device-independent pixels, which follow the desktop's scale
// (Xft.dpi, QT_SCALE_FACTOR). Qt keeps each screen's top-left corner at its
// pixel coordinates and divides distances from it by the screen's scale; the
// conversions between root pixels and global points here do the same.
//
// QScreen belongs to the GUI thread, which makes this object and keeps a copy
// of the screens it reads, refreshed on every screen change. Asked on the GUI
// thread, every answer reads the screens afresh; asked on the logic's thread,
// answers come from the copy, under a lock held only while copying.
#pragma once

#include <QObject>
#include <QRect>

class QScreen;
#include <functional>

#include "platform/Platform.h"

namespace qtplatform {

class Displays final : public QObject, public platform::Displays {
    Q_OBJECT
public:
    /// focusedWindow: where the window with the keyboard focus lies, in global points (nothing without one).
    explicit Displays(std::function<std::optional<platform::Rect>()> focusedWindow = {});

    std::vector<platform::Display> all() override;
    /// The display holding the largest part of the focused window; the primary one without such a window.
    std::optional<platform::Display> mainDisplay() override;

    /// Where the primary display's top-left corner lies in Qt's (root) coordinates.
    static platform::Point originOfPrimary();
    /// A root pixel as a global point.
    static platform::Point toPoints(platform::Point rootPixel);
    /// A global point as a root pixel (not rounded).
    static platform::Point toPixels(platform::Point global);
    /// Pixels per point on the primary display.
    static double pixelsPerPoint();
    /// A rectangle in Qt's coordinates, in global points counted from a primary display's corner.
    static platform::Rect toGlobal(const QRect& rect, const QRect& primary);

private:
    void watch(QScreen* screen);

    std::function<std::optional<platform::Rect>()> focusedWindow_;
};

}  // namespace qtplatform
