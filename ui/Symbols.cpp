/*
 * Draws the views' glyphs as vector shapes with QPainter. A size function gives the box its glyph
 * is laid out for, and the matching draw function places the shape in the box the caller passes;
 * the chevron takes a centre point instead. Many measures are fixed numbers of points, so a box of
 * another size does not simply scale the glyph. The draw functions leave the caller's pen, brush
 * and transform as they found them.
 */
#include "Symbols.h"

#include "Style.h"

#include <QPainter>
#include <QPainterPath>

namespace zembrin::ui::Symbols {

void chevron(QPainter& painter, QPointF centre, Direction direction, const QColor& color) {
    // The bold chevron at 14 points spans about 11 × 6 points.
    const double half = 5.2, depth = 2.9;
    // Laid out pointing up around the origin, where y grows downwards; the rotations above the
    // drawing turn it about its centre, positive angles clockwise.
    QPointF a(-half, depth), apex(0, -depth), b(half, depth);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    switch (direction) {
        case Direction::up: break;
        case Direction::down: painter.rotate(180); break;
        case Direction::left: painter.rotate(-90); break;
        case Direction::right: painter.rotate(90); break;
    }
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({a, apex, b}));
    painter.restore();
}

QSizeF playPauseSize() { return {18, 11}; }

void playPause(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPointF o = box.topLeft();
    // Only the corner and the height come from the box. The horizontal offsets are fixed: the
    // triangle ends at 9 and the bars cover 11 to 13.6 and 15.2 to 17.8, inside playPauseSize's
    // 18.
    double h = box.height();
    QPainterPath play;
    play.moveTo(o + QPointF(0.5, 0.5));
    play.lineTo(o + QPointF(9, h / 2));
    play.lineTo(o + QPointF(0.5, h - 0.5));
    play.closeSubpath();
    painter.drawPath(play);
    painter.drawRoundedRect(QRectF(o.x() + 11, o.y() + 0.5, 2.6, h - 1), 0.8, 0.8);
    painter.drawRoundedRect(QRectF(o.x() + 15.2, o.y() + 0.5, 2.6, h - 1), 0.8, 0.8);
    painter.restore();
}

QSizeF phoneSize() { return {52, 94}; }

void phone(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = 3.2;
    // A pen paints half its width on each side of the path, so this inset of 1.6 puts the
    // outline's outer edge on the box.
    QRectF body = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter.setPen(QPen(color, stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, 11, 11);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QRectF island(body.center().x() - 8, body.top() + 6, 16, 4.6);
    painter.drawRoundedRect(island, 2.3, 2.3);
    painter.restore();
}

QSizeF stackedPagesSize() { return {54, 66}; }

void stackedPages(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = 2.6, offset = 10;
    // The front page sits at the lower left and leaves 10 points at the top and right for the back
    // one: in a 54 × 66 box it measures 41.4 × 53.4.
    QRectF front(box.left() + stroke / 2, box.top() + offset + stroke / 2, box.width() - offset - stroke,
                 box.height() - offset - stroke);
    QRectF back = front.translated(offset, -offset);
    QPainterPath frontPath;
    frontPath.addRoundedRect(front, 7, 7);
    QPainterPath backPath;
    backPath.addRoundedRect(back, 7, 7);
    painter.setPen(QPen(color, stroke));
    painter.setBrush(Qt::NoBrush);
    // The back page shows only where the front one does not cover it.
    QPainterPath outside;
    outside.addRect(box.adjusted(-stroke, -stroke, stroke, stroke));
    painter.setClipPath(outside.subtracted(frontPath.united(QPainterPath())));
    painter.drawPath(backPath);
    // Off before the front page is drawn, or the clip would cut away the inner half of its line.
    painter.setClipping(false);
    painter.drawPath(frontPath);
    painter.restore();
}

QSizeF checkmarkCircleSize() { return {86, 86}; }

void checkmarkCircle(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(box);
    const double s = box.width();
    QPainterPath check;
    check.moveTo(box.left() + s * 0.28, box.top() + s * 0.52);
    check.lineTo(box.left() + s * 0.44, box.top() + s * 0.67);
    check.lineTo(box.left() + s * 0.72, box.top() + s * 0.35);
    // Turns the tick's line into an area, which the subtraction needs; whatever lies behind the
    // disc shows through the gap.
    QPainterPathStroker stroker;
    stroker.setWidth(s * 0.085);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The mark is cut out of the disc, as in the filled symbol.
    painter.fillPath(disc.subtracted(stroker.createStroke(check)), color);
    painter.restore();
}

QSizeF switchSize(bool mini) { return mini ? QSizeF(26, 15) : QSizeF(38, 22); }

void toggleSwitch(QPainter& painter, const QRectF& box, bool on, bool enabled, const QColor& accent, bool dark) {
    // The call inside passes enabled as true, so it goes only one level deep. The layer's margin
    // holds the off track's border, which reaches 0.25 outside the box.
    if (!enabled) {
        // Dimmed as a whole: the track must not show through the knob.
        paintLayer(painter, box.adjusted(-1, -1, 1, 2), 0.55,
                   [&](QPainter& layer) { toggleSwitch(layer, box, on, true, accent, dark); });
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    double r = box.height() / 2;
    QColor track = on ? accent : (dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 30));
    painter.setPen(on ? Qt::NoPen : QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 38), 0.5));
    painter.setBrush(track);
    painter.drawRoundedRect(box, r, r);
    // The knob keeps 1 point from the track's edge: in the regular 38 × 22 switch it is 20 across,
    // and its left edge moves from 1 to 17.
    double knob = box.height() - 2;
    double x = on ? box.right() - 1 - knob : box.left() + 1;
    QRectF knobRect(x, box.top() + 1, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(dark && !on ? QColor(220, 220, 220) : QColor(255, 255, 255));
    painter.drawEllipse(knobRect);
    painter.restore();
}

}  // namespace zembrin::ui::Symbols
