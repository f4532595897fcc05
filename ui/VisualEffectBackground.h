// The console card's backdrop: translucent and blurred where the desktop
// composites windows and blurs behind them, translucent where it composites
// only, and opaque where nothing composites (an X11 desktop without a
// compositor would otherwise show the translucent pixels darkened).
#pragma once

#include <QPainterPath>

class QPainter;
class QWidget;

namespace zembrin::ui {

struct Palette;

class VisualEffectBackground {
public:
    enum class Mode { translucent, opaque };

    /// What the desktop offers the window (call once it is a top-level window).
    static Mode modeFor(QWidget* window);
    /// Gets a top-level window ready: transparent surface, and blur behind it where offered.
    static void prepare(QWidget* window);
    /// Fills the shape with the material; opacity is the card's.
    static void paint(QPainter& painter, const QPainterPath& shape, const Palette& palette, Mode mode, double opacity);
};

}  // namespace zembrin::ui
