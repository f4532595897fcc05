#include "TouchOverlay.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ConsolePanel.h"
#include "Settings.h"
#include "Style.h"
#include "TouchPoints.h"
#include "platform/x11/X11Desktop.h"

namespace zembrin::ui {

namespace {

QPointF qt(platform::Point p) { return {p.x, p.y}; }

QColor hueColor(TouchMarkLook::Hue hue) {
    switch (hue) {
        case TouchMarkLook::Hue::touch: return QColor(255, 214, 10);  // the touches the user aims: yellow
        case TouchMarkLook::Hue::bar: return QColor(255, 255, 255);
        case TouchMarkLook::Hue::seek: return QColor(50, 210, 255);
        case TouchMarkLook::Hue::swipe: return QColor(52, 199, 89);
    }
    return Qt::white;
}

const QColor outline(0, 0, 0, 200);

// A line drawn twice, dark under bright, so it reads on any picture.
void stroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width) {
    painter.strokePath(path, QPen(outline, width + 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void paintLabel(QPainter& painter, const TouchMarkLook& mark, const QRectF& picture) {
    if (mark.label.empty()) return;
    const QFont font = systemFont(12, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromStdString(mark.label);
    const QSizeF size(metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
    QPointF corner;
    switch (mark.side) {
        case TouchMarkLook::Side::below: corner = {mark.labelAt.x - size.width() / 2, mark.labelAt.y}; break;
        case TouchMarkLook::Side::above:
            corner = {mark.labelAt.x - size.width() / 2, mark.labelAt.y - size.height()};
            break;
        case TouchMarkLook::Side::beside: corner = {mark.labelAt.x, mark.labelAt.y - size.height() / 2}; break;
    }
    // On the picture, however close to its edge the mark is.
    corner.setX(
        std::clamp(corner.x(), picture.left() + 2, std::max(picture.left() + 2, picture.right() - size.width() - 2)));
    corner.setY(
        std::clamp(corner.y(), picture.top() + 2, std::max(picture.top() + 2, picture.bottom() - size.height() - 2)));
    const QRectF box(corner, size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 190));
    painter.drawRoundedRect(box, 5, 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

void paintArrow(QPainter& painter, const TouchMarkLook& mark) {
    const QColor color = hueColor(mark.hue);
    const QPointF from = qt(mark.at), to = qt(mark.to);
    QPainterPath line(from);
    line.lineTo(to);
    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
    if (length >= 1) {
        // A head of two strokes at the lifting end.
        const QPointF unit((to.x() - from.x()) / length, (to.y() - from.y()) / length);
        const QPointF across(-unit.y(), unit.x());
        const double head = std::min(9.0, length / 2);
        line.moveTo(to - unit * head + across * head * 0.7);
        line.lineTo(to);
        line.lineTo(to - unit * head - across * head * 0.7);
    }
    stroke(painter, line, color, 3);
    // Where the finger lands.
    painter.setPen(QPen(outline, 1.5));
    painter.setBrush(color);
    painter.drawEllipse(from, 4.5, 4.5);
}

void paintSpot(QPainter& painter, const TouchMarkLook& mark) {
    const QColor color = hueColor(mark.hue);
    const QPointF c = qt(mark.at);
    QPainterPath ring;
    ring.addEllipse(c, 10, 10);
    stroke(painter, ring, color, 3);
    // A dot on the very pixel the touch lands on.
    painter.setPen(Qt::NoPen);
    painter.setBrush(outline);
    painter.drawEllipse(c, 2.5, 2.5);
    painter.setBrush(color);
    painter.drawEllipse(c, 1.5, 1.5);
}

}  // namespace

Feed<TouchState> TouchOverlay::feed() {
    Feed<TouchState> feed([] { return TouchState{Settings::shared().profile, TouchPoints::shared().picture.get()}; });
    feed.observe(Settings::shared()).observe(TouchPoints::shared());
    return feed;
}

TouchOverlay::TouchOverlay(platform::Rect contentRect, Feed<TouchState> feed)
    : QWidget(nullptr, ConsolePanel::panelFlags() | Qt::WindowTransparentForInput),
      frame_(contentRect),
      feed_(std::move(feed)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Where a compositor runs, the marks' soft edges and the labels' backing blend
    // with the picture; elsewhere the shape alone keeps the picture visible.
    if (x11::Desktop::compositing()) setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Zembrin touch points"));
    setGeometry(ConsolePanel::toQt(contentRect));
    x11::Desktop::stayAbove(this);  // over the mirroring window, also after a click raises it
    feed_.deliver(this, [this](const TouchState&) { refresh(); });
    refresh();
}

void TouchOverlay::setFrame(platform::Rect frame, bool display) {
    frame_ = frame;
    setGeometry(ConsolePanel::toQt(frame));
    if (display && QWidget::isVisible()) update();
}

void TouchOverlay::orderFrontRegardless() {
    show();
    x11::Desktop::passInput(this);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
}

void TouchOverlay::refresh() {
    // Whole points from the picture's corner are whole pixels from it only at a whole scale: the
    // marks are placed on the pixels themselves.
    const TouchState state = feed_.latest();
    auto look = touchPointsLook(state.profile, state.picture, devicePixelRatioF());
    if (look == look_ && state.picture == picture_) return;
    look_ = std::move(look);
    picture_ = state.picture;
    reshape();
    update();
}

void TouchOverlay::paint(QPainter& painter, const std::vector<TouchMarkLook>& marks, const QRectF& picture) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Lines first, so the rings and labels lie on top of them.
    for (const auto& mark : marks) {
        if (mark.shape == TouchMarkLook::Shape::line) {
            QPainterPath bar(qt(mark.at));
            bar.lineTo(qt(mark.to));
            stroke(painter, bar, hueColor(mark.hue), 2);
        }
    }
    for (const auto& mark : marks)
        if (mark.shape == TouchMarkLook::Shape::arrow) paintArrow(painter, mark);
    for (const auto& mark : marks)
        if (mark.shape == TouchMarkLook::Shape::spot) paintSpot(painter, mark);
    for (const auto& mark : marks) paintLabel(painter, mark, picture);
}

void TouchOverlay::reshape() {
    // The window is exactly the painted pixels: the rest of it is not there at all.
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        const platform::Rect& p = picture_;
        paint(painter, look_, QRectF(p.minX(), p.minY(), p.width(), p.height()));
    }
    // Half-covered edge pixels are left out: without a compositor they would show the window's own colour.
    const QBitmap shape = QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither));
    setMask(shape);
    x11::Desktop::passInput(this);
}

void TouchOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const platform::Rect& p = picture_;
    paint(painter, look_, QRectF(p.minX(), p.minY(), p.width(), p.height()));
}

}  // namespace zembrin::ui
