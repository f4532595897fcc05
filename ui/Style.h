// Colours and fonts of the views. Sizes in the views are points, which map to
// device-independent pixels; a font size n means n such pixels, whatever the
// screen's DPI. Primary, secondary and tertiary are label colours that follow
// the light or dark palette; accent and green are the two signal colours.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>
#include <functional>

class QPainter;

#include "Looks.h"

namespace zembrin::ui {

struct Palette {
    bool dark = false;
    QColor primary;
    QColor secondary;
    QColor tertiary;
    /// The pad's small hints under a side caption: tertiary's grey, dark enough to read (3 : 1 on the card).
    QColor hint;
    QColor accent;
    QColor green;
    QColor backdrop;  // the card's translucent material

    static Palette light();
    static Palette darkPalette();
    /// Light or dark after the widget's palette, with its highlight as the accent.
    static Palette from(const QPalette& palette);

    QColor color(Tone tone) const;
    /// The tone's colour with its alpha multiplied by opacity.
    QColor color(Tone tone, double opacity) const;
};

/// The system font at a size in points (device-independent pixels).
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);

/// A QPalette that makes the widgets draw in dark (or light) colours; for tests and screenshots.
QPalette qtPalette(bool dark);

/// Draws as one layer at an opacity: what draw paints over area goes to an image first, and the image is
/// drawn once at the opacity, so the shapes never show through each other (a knob stays white on its
/// track). At full opacity draw paints directly. Area is in the painter's coordinates (no scaling).
void paintLayer(QPainter& painter, const QRectF& area, double opacity, const std::function<void(QPainter&)>& draw);

}  // namespace zembrin::ui
