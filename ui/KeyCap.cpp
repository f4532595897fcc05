/*
 * Measures and paints a key cap with one font for both, so the box painted is exactly the one
 * size() reports.
 */
#include "KeyCap.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "Style.h"

namespace zembrin::ui::KeyCap {

namespace {
QFont capFont() { return systemFont(11, QFont::DemiBold); }
}  // namespace

QSizeF size(const QString& text) {
    QFontMetricsF m(capFont());
    // Five points of room on either side: a text 6 wide comes to 16 and is raised to 18, one 20
    // wide comes to 30.
    return {std::max(18.0, m.horizontalAdvance(text) + 10), std::max(18.0, m.height())};
}

void paint(QPainter& painter, QPointF origin, const QString& text, const QColor& foreground, const Palette& palette) {
    QRectF box(origin, size(text));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(Tone::primary, 0.14));
    painter.drawRoundedRect(box, 4, 4);
    painter.setFont(capFont());
    painter.setPen(foreground);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

}  // namespace zembrin::ui::KeyCap
