#include "platform/qt/QtDisplays.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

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
    if (const QWindow* focus = QGuiApplication::focusWindow(); focus && focus->screen()) screen = focus->screen();
    return displayOf(screen, primary->geometry());
}

}  // namespace qtplatform
