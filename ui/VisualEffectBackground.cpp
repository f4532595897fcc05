#include "VisualEffectBackground.h"

#include <QPainter>
#include <QWidget>

#include "Style.h"
#include "platform/x11/X11Desktop.h"

namespace zembrin::ui {

VisualEffectBackground::Mode VisualEffectBackground::modeFor(QWidget*) {
    if (x11::Desktop::active() && !x11::Desktop::compositing()) return Mode::opaque;
    return Mode::translucent;
}

void VisualEffectBackground::prepare(QWidget* window) {
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_NoSystemBackground);
    window->setAutoFillBackground(false);
    x11::Desktop::requestBlurBehind(window);
}

void VisualEffectBackground::paint(QPainter& painter, const QPainterPath& shape, const Palette& palette, Mode mode,
                                   double opacity) {
    QColor fill = palette.backdrop;
    if (mode == Mode::opaque) {
        fill.setAlpha(255);
        opacity = 1;  // nothing behind would show through: dim the content only
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    // Without a compositor the window's mask cuts the corners, whole pixels in or out: the fill
    // covers the whole rectangle, so no pixel the mask keeps is left partly painted (and dark).
    if (mode == Mode::opaque)
        painter.fillRect(shape.boundingRect(), fill);
    else
        painter.fillPath(shape, fill);
    painter.restore();
}

}  // namespace zembrin::ui
