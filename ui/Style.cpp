/*
 * Supplies the views' colours and fonts, and draws a group of shapes as one translucent layer.
 * Palette::from picks the light or dark set by the lightness of a widget's window colour and may
 * replace its accent; the color methods then look a Tone up in that set. qtPalette goes the other
 * way, building a QPalette that from reads back with the same darkness.
 */
#include "Style.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

namespace zembrin::ui {

namespace {
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}
}  // namespace

Palette Palette::light() {
    Palette p;
    p.dark = false;
    p.primary = withAlpha(Qt::black, 0.85);
    p.secondary = withAlpha(Qt::black, 0.5);
    p.tertiary = withAlpha(Qt::black, 0.26);
    p.hint = withAlpha(Qt::black, 0.43);
    p.accent = QColor(0, 122, 255);
    p.green = QColor(52, 199, 89);
    p.backdrop = QColor(246, 246, 246, 222);
    return p;
}

Palette Palette::darkPalette() {
    Palette p;
    p.dark = true;
    p.primary = withAlpha(Qt::white, 0.85);
    p.secondary = withAlpha(Qt::white, 0.55);
    p.tertiary = withAlpha(Qt::white, 0.25);
    p.hint = withAlpha(Qt::white, 0.34);
    p.accent = QColor(10, 132, 255);
    p.green = QColor(48, 209, 88);
    p.backdrop = QColor(38, 38, 40, 222);
    return p;
}

Palette Palette::from(const QPalette& palette) {
    // Lightness runs from 0 to 255: qtPalette's dark window gives 31 and its light one 236.
    bool dark = palette.color(QPalette::Window).lightness() < 128;
    Palette p = dark ? darkPalette() : light();
    // The desktop's highlight stands for the user's accent colour, unless it is
    // a washed-out grey that would not read as a signal.
    QColor highlight = palette.color(QPalette::Highlight);
    if (highlight.isValid() && highlight.hsvSaturation() > 60) p.accent = highlight;
    return p;
}

QColor Palette::color(Tone tone) const {
    switch (tone) {
        case Tone::primary: return primary;
        case Tone::secondary: return secondary;
        case Tone::tertiary: return tertiary;
        case Tone::accent: return accent;
        case Tone::green: return green;
    }
    // Hint and backdrop have no tone and are read as fields; a value outside the cases falls back
    // to primary.
    return primary;
}

QColor Palette::color(Tone tone, double opacity) const {
    QColor c = color(tone);
    // Light secondary, alpha 0.5, at opacity 0.5 comes out at 0.25.
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

QFont systemFont(double size, QFont::Weight weight) {
    QFont f;
    // Noto Sans CJK SC first: it carries Latin and Simplified Chinese with one
    // set of metrics, so captions measure the same on every machine the setup
    // script prepared, and it has a real bold face, which semibold takes
    // (fontconfig does not embolden a regular face below bold).
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    double dpi = 96;
    if (auto* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchY();
    // Qt multiplies a point size by DPI / 72, which this cancels: size 12 at 96 DPI is set as 9
    // points and drawn at 12 pixels.
    f.setPointSizeF(size * 72.0 / dpi);
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPalette qtPalette(bool dark) {
    QPalette p;
    QColor window = dark ? QColor(30, 30, 32) : QColor(236, 236, 236);
    QColor text = dark ? QColor(235, 235, 235) : QColor(20, 20, 20);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, dark ? QColor(45, 45, 48) : Qt::white);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Button, dark ? QColor(60, 60, 64) : QColor(250, 250, 250));
    p.setColor(QPalette::Highlight, dark ? QColor(10, 132, 255) : QColor(0, 122, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

void paintLayer(QPainter& painter, const QRectF& area, double opacity, const std::function<void(QPainter&)>& draw) {
    if (opacity >= 1 || area.isEmpty()) return draw(painter);
    if (opacity <= 0) return;
    // Grown outwards to whole coordinates, so a fractional edge stays inside; what draw paints
    // beyond it is lost.
    const QRect whole = area.toAlignedRect();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // At ratio 2 a 40 × 24 area gets 80 × 48 pixels, and the ratio set below keeps draw working in
    // the painter's units.
    QImage layer(whole.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHints(painter.renderHints());
        inner.setFont(painter.font());
        // Puts the area's corner at the image's origin, so draw keeps the painter's coordinates.
        // Pen and brush are not carried over; draw has to set its own.
        inner.translate(-whole.topLeft());
        draw(inner);
    }
    painter.save();
    // Multiplied, so an opacity the caller already set still counts.
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(whole.topLeft(), layer);
    painter.restore();
}

}  // namespace zembrin::ui
