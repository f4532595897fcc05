/*
 * Draws the program's glyph, two-part line art plus a dot defined on a square canvas, at whatever
 * size is asked for. The glyph and its halo share one drawing routine, the halo being the same
 * shape made fatter, so it has to be painted first and the glyph over it. The image and icon
 * functions render that into transparent bitmaps, and the app icon puts a white glyph on a
 * gradient square.
 */
#include "GlyphPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "App.h"

namespace zembrin::ui::GlyphPainter {

namespace {

/// The glyph widened by grow canvas units on every side.
void draw(QPainter& painter, const QRectF& target, const QColor& color, double grow) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    // From here on coordinates and pen widths are in canvas units. The two axes scale separately,
    // so a target that is not square stretches the glyph.
    painter.scale(target.width() / Glyph::canvasSize, target.height() / Glyph::canvasSize);

    QPainterPath chevrons;
    for (const auto& c : Glyph::chevrons) {
        chevrons.moveTo(c.from.x, c.from.y);
        chevrons.lineTo(c.apex.x, c.apex.y);
        chevrons.lineTo(c.to.x, c.to.y);
    }
    // A stroke is centred on its path, so widening it by 2 * grow adds grow on each side, the same
    // rim the dot gets below.
    painter.setPen(QPen(color, Glyph::lineWidth + 2 * grow, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevrons);

    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(Glyph::dot.origin.x, Glyph::dot.origin.y, Glyph::dot.size.width, Glyph::dot.size.height)
                            .adjusted(-grow, -grow, grow, grow));
    painter.restore();
}

}  // namespace

void paint(QPainter& painter, const QRectF& target, const QColor& color) { draw(painter, target, color, 0); }

void paintHalo(QPainter& painter, const QRectF& target, const QColor& color, double width) {
    draw(painter, target, color, width);
}

QImage image(const QColor& color, int size, qreal devicePixelRatio, const QColor& halo) {
    int pixels = qRound(size * devicePixelRatio);
    QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter work in logical units: size 22 at ratio 1.5 is a bitmap of 33 pixels, still
    // painted as 22 by 22.
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const QRectF target(0, 0, size, size);
    // About one device pixel of rim at the small tray sizes, never more than two.
    if (halo.alpha() > 0) paintHalo(painter, target, halo, std::min(1.0, 2 * Glyph::canvasSize / pixels));
    paint(painter, target, color);
    return out;
}

// A fully transparent halo has alpha 0, which makes image skip it.
QIcon icon(const QColor& color) { return icon(color, Qt::transparent); }

QIcon icon(const QColor& color, const QColor& halo) {
    QIcon result;
    // Each size is drawn afresh rather than scaled from one bitmap, so the lines stay sharp.
    for (int size : {16, 18, 22, 24, 32, 36, 48, 64}) result.addPixmap(QPixmap::fromImage(image(color, size, 1, halo)));
    return result;
}

void paintAppIcon(QPainter& painter, const QRectF& target, const QColor& accent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = target.width();
    // Only the target's width is used, so it should be square. At size 100 the square runs from 6
    // to 94, and the glyph, inset by another 20, from 26 to 74.
    QRectF square(target.x() + size * 0.06, target.y() + size * 0.06, size * 0.88, size * 0.88);
    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    fill.setColorAt(0, accent.lighter(125));
    fill.setColorAt(1, accent.darker(115));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(square, size * 0.2, size * 0.2);
    double inset = size * 0.2;
    paint(painter, square.adjusted(inset, inset, -inset, -inset), Qt::white);
    painter.restore();
}

QImage appIcon(int size, const QColor& accent, qreal devicePixelRatio) {
    int pixels = qRound(size * devicePixelRatio);
    QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    paintAppIcon(painter, QRectF(0, 0, size, size), accent);
    return out;
}

}  // namespace zembrin::ui::GlyphPainter
