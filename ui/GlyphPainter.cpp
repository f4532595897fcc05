#include "GlyphPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "App.h"

namespace zembrin::ui::GlyphPainter {

void paint(QPainter& painter, const QRectF& target, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / Glyph::canvasSize, target.height() / Glyph::canvasSize);

    QPainterPath chevrons;
    for (const auto& c : Glyph::chevrons) {
        chevrons.moveTo(c.from.x, c.from.y);
        chevrons.lineTo(c.apex.x, c.apex.y);
        chevrons.lineTo(c.to.x, c.to.y);
    }
    painter.setPen(QPen(color, Glyph::lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevrons);

    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(
        QRectF(Glyph::dot.origin.x, Glyph::dot.origin.y, Glyph::dot.size.width, Glyph::dot.size.height));
    painter.restore();
}

QImage image(const QColor& color, int size, qreal devicePixelRatio) {
    int pixels = qRound(size * devicePixelRatio);
    QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    paint(painter, QRectF(0, 0, size, size), color);
    return out;
}

QIcon icon(const QColor& color) {
    QIcon result;
    for (int size : {16, 18, 22, 24, 32, 36, 48, 64}) result.addPixmap(QPixmap::fromImage(image(color, size)));
    return result;
}

QImage appIcon(int size, const QColor& accent, qreal devicePixelRatio) {
    int pixels = qRound(size * devicePixelRatio);
    QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF square(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    fill.setColorAt(0, accent.lighter(125));
    fill.setColorAt(1, accent.darker(115));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(square, size * 0.2, size * 0.2);
    double inset = size * 0.2;
    paint(painter, square.adjusted(inset, inset, -inset, -inset), Qt::white);
    return out;
}

}  // namespace zembrin::ui::GlyphPainter
