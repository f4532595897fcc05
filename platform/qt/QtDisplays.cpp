#include "platform/qt/QtDisplays.h"

#include <QGuiApplication>
#include <QScreen>

namespace qtplatform {

namespace {
platform::Display displayOf(const QScreen* screen, const QRect& primary) {
    return {Displays::toScreen(screen->geometry(), primary), Displays::toScreen(screen->availableGeometry(), primary)};
}
}  // namespace

platform::Rect Displays::toScreen(const QRect& rect, const QRect& primary) {
    const double x = rect.x() - primary.x();
    const double top = rect.y() - primary.y();
    return {{x, primary.height() - top - rect.height()}, {double(rect.width()), double(rect.height())}};
}

Displays::Displays(std::function<std::optional<platform::Rect>()> focusedWindow)
    : focusedWindow_(std::move(focusedWindow)) {}

namespace {

/// A screen's area in root pixels: its corner where Qt says, its size times its scale.
QRectF pixelsOf(const QScreen* screen) {
    const QRect logical = screen->geometry();
    return {QPointF(logical.topLeft()), QSizeF(logical.size()) * screen->devicePixelRatio()};
}

}  // namespace

platform::Point Displays::toPoints(platform::Point rootPixel) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return rootPixel;
    const QPointF pixel(rootPixel.x, rootPixel.y);
    const QScreen* on = primary;
    for (const QScreen* screen : QGuiApplication::screens())
        if (pixelsOf(screen).contains(pixel)) on = screen;
    const QPointF corner = on->geometry().topLeft();
    const QPointF logical = corner + (pixel - corner) / on->devicePixelRatio();
    return {logical.x() - primary->geometry().x(), logical.y() - primary->geometry().y()};
}

platform::Point Displays::toPixels(platform::Point global) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return global;
    const QPointF logical = QPointF(global.x, global.y) + QPointF(primary->geometry().topLeft());
    const QScreen* on = primary;
    for (const QScreen* screen : QGuiApplication::screens())
        if (QRectF(screen->geometry()).contains(logical)) on = screen;
    const QPointF corner = on->geometry().topLeft();
    const QPointF pixel = corner + (logical - corner) * on->devicePixelRatio();
    return {pixel.x(), pixel.y()};
}

double Displays::pixelsPerPoint() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

platform::Point Displays::originOfPrimary() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    return {double(primary->geometry().x()), double(primary->geometry().y())};
}

std::vector<platform::Display> Displays::screens() {
    std::vector<platform::Display> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return result;
    const QRect reference = primary->geometry();
    result.push_back(displayOf(primary, reference));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) result.push_back(displayOf(screen, reference));
    return result;
}

std::optional<platform::Display> Displays::mainScreen() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return std::nullopt;
    const QScreen* screen = primary;
    // The X11 focus window, which need not be one of Zembrin's own windows.
    if (auto frame = focusedWindow_ ? focusedWindow_() : std::nullopt) {
        const QRectF window(frame->minX() + primary->geometry().x(), frame->minY() + primary->geometry().y(),
                            frame->width(), frame->height());
        double largest = 0;
        for (const QScreen* candidate : QGuiApplication::screens()) {
            const QRectF shared = window.intersected(QRectF(candidate->geometry()));
            if (shared.width() * shared.height() > largest) {
                largest = shared.width() * shared.height();
                screen = candidate;
            }
        }
    }
    return displayOf(screen, primary->geometry());
}

}  // namespace qtplatform
