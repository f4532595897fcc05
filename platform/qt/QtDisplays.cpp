/*
 * Every query works on the list that current() returns by value, primary screen first, so front()
 * gives the corner global points count from, and an empty list must be ruled out before front() is
 * used. The constructor ties the screen signals to current() and drops its result: the call is
 * made to refresh the shared copy that other threads read. Both conversions first find the screen
 * a position lies on, then scale its distance from that screen's corner.
 */
#include "platform/qt/QtDisplays.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <mutex>

namespace qtplatform {

namespace {

/// One screen as Qt reported it.
struct Screen {
    QRect geometry, available;
    double ratio = 1;
};

/// The screens, the primary one first; empty when there is none.
using Screens = std::vector<Screen>;

// Guards the list in kept(), which is handed out by reference, so hold this lock for as long as
// that reference is used.
std::mutex keptLock;
Screens& kept() {
    static Screens screens;
    return screens;
}

/// The screens now: read afresh on the GUI thread (and kept), else as last read there.
Screens current() {
    if (qGuiApp && QThread::currentThread() == qGuiApp->thread()) {
        Screens fresh;
        auto add = [&fresh](const QScreen* s) {
            fresh.push_back({s->geometry(), s->availableGeometry(), s->devicePixelRatio()});
        };
        // Without a primary screen the list stays empty even if others exist, since front() must
        // be the primary.
        if (const QScreen* primary = QGuiApplication::primaryScreen()) {
            add(primary);
            for (const QScreen* screen : QGuiApplication::screens())
                if (screen != primary) add(screen);
        }
        std::lock_guard lock(keptLock);
        kept() = fresh;
        return fresh;
    }
    std::lock_guard lock(keptLock);
    return kept();
}

platform::Display displayOf(const Screen& screen, const QRect& primary) {
    return {Displays::toGlobal(screen.geometry, primary), Displays::toGlobal(screen.available, primary)};
}

/// A screen's area in root pixels: its corner where Qt says, its size times its scale.
QRectF pixelsOf(const Screen& screen) {
    return {QPointF(screen.geometry.topLeft()), QSizeF(screen.geometry.size()) * screen.ratio};
}

}  // namespace

// Only shifts, never scales. A screen left of the primary gets a negative x: 0 with the primary at
// 1920 gives -1920.
platform::Rect Displays::toGlobal(const QRect& rect, const QRect& primary) {
    return {{double(rect.x() - primary.x()), double(rect.y() - primary.y())},
            {double(rect.width()), double(rect.height())}};
}

Displays::Displays(std::function<std::optional<platform::Rect>()> focusedWindow)
    : focusedWindow_(std::move(focusedWindow)) {
    if (!qGuiApp) return;
    // A new screen needs its own geometry connections; those of a destroyed one are dropped by Qt.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        current();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [] { current(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [] { current(); });
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    // Fills the copy before any screen change, so another thread need not wait for one.
    current();
}

void Displays::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [] { current(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [] { current(); });
}

platform::Point Displays::toPoints(platform::Point rootPixel) {
    const Screens screens = current();
    if (screens.empty()) return rootPixel;
    const QPointF pixel(rootPixel.x, rootPixel.y);
    const Screen* on = &screens.front();
    // A pixel outside every screen is converted with the primary's corner and scale. Edges count
    // as inside, so on a shared edge the later screen wins.
    for (const Screen& screen : screens)
        if (pixelsOf(screen).contains(pixel)) on = &screen;
    const QPointF corner = on->geometry.topLeft();
    // With a corner at x 1920 and a scale of 1.5, pixel 2220 becomes 1920 + 300 / 1.5 = 2120.
    const QPointF logical = corner + (pixel - corner) / on->ratio;
    return {logical.x() - screens.front().geometry.x(), logical.y() - screens.front().geometry.y()};
}

platform::Point Displays::toPixels(platform::Point global) {
    const Screens screens = current();
    if (screens.empty()) return global;
    const QPointF logical = QPointF(global.x, global.y) + QPointF(screens.front().geometry.topLeft());
    const Screen* on = &screens.front();
    // Matched against the unscaled geometry, as the position is already in Qt's logical
    // coordinates.
    for (const Screen& screen : screens)
        if (QRectF(screen.geometry).contains(logical)) on = &screen;
    const QPointF corner = on->geometry.topLeft();
    const QPointF pixel = corner + (logical - corner) * on->ratio;
    return {pixel.x(), pixel.y()};
}

double Displays::pixelsPerPoint() {
    const Screens screens = current();
    return screens.empty() ? 1.0 : screens.front().ratio;
}

platform::Point Displays::originOfPrimary() {
    const Screens screens = current();
    if (screens.empty()) return {};
    return {double(screens.front().geometry.x()), double(screens.front().geometry.y())};
}

std::vector<platform::Display> Displays::all() {
    std::vector<platform::Display> result;
    const Screens screens = current();
    for (const Screen& screen : screens) result.push_back(displayOf(screen, screens.front().geometry));
    return result;
}

std::optional<platform::Display> Displays::mainDisplay() {
    const Screens screens = current();
    if (screens.empty()) return std::nullopt;
    const QRect primary = screens.front().geometry;
    const Screen* screen = &screens.front();
    // The X11 focus window, which need not be one of Zembrin's own windows.
    if (auto frame = focusedWindow_ ? focusedWindow_() : std::nullopt) {
        // Back to Qt's coordinates, to compare with the screens' geometry.
        const QRectF window(frame->minX() + primary.x(), frame->minY() + primary.y(), frame->width(), frame->height());
        double largest = 0;
        for (const Screen& candidate : screens) {
            const QRectF shared = window.intersected(QRectF(candidate.geometry));
            // Strictly larger, so a tie keeps the earlier screen and a window off every screen
            // keeps the primary.
            if (shared.width() * shared.height() > largest) {
                largest = shared.width() * shared.height();
                screen = &candidate;
            }
        }
    }
    return displayOf(*screen, primary);
}

}  // namespace qtplatform
