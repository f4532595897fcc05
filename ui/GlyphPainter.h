// Paints the program's directional-pad glyph (four chevrons around a dot, on
// an 18 × 18 canvas) in one colour at any size, and the application icon built
// from it. Used by the console header, the onboarding window and the tray.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>

class QPainter;

namespace zembrin::ui::GlyphPainter {

/// Draws the glyph scaled from its 18 × 18 canvas into target, in colour.
void paint(QPainter& painter, const QRectF& target, const QColor& color);
/// Draws a rim of width (in canvas units) around the glyph's strokes and dot, to be painted under it.
void paintHalo(QPainter& painter, const QRectF& target, const QColor& color, double width);
/// The glyph alone, size × size logical pixels at the given device pixel ratio, on transparency.
QImage image(const QColor& color, int size, qreal devicePixelRatio = 1, const QColor& halo = Qt::transparent);
/// The glyph at the usual icon sizes, in colour.
QIcon icon(const QColor& color);
/// The same with a rim of halo around every stroke, so it reads on any background.
QIcon icon(const QColor& color, const QColor& halo);
/// The application icon: the glyph in white on a rounded square in the accent colour, into a square target.
void paintAppIcon(QPainter& painter, const QRectF& target, const QColor& accent);
/// The application icon as an image, size × size logical pixels.
QImage appIcon(int size, const QColor& accent, qreal devicePixelRatio = 1);

}  // namespace zembrin::ui::GlyphPainter
