#include "ConsolePanel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <cmath>

#include "ConsoleView.h"
#include "VisualEffectBackground.h"
#include "platform/x11/X11Desktop.h"

namespace zembrin::ui {

Qt::WindowFlags ConsolePanel::panelFlags() {
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    // A compositor draws the panel's shadow; where none runs, nothing could.
    if (!x11::Desktop::compositing()) flags |= Qt::NoDropShadowWindowHint;
    // On X11 the panel bypasses the window manager: it is then on every
    // workspace, in no taskbar or window cycle, immovable by the user, and a click
    // on it never hands it the focus. A Tool window under a manager could still
    // be focused, dragged or left on one workspace, depending on the manager.
    // Not a tool window there: Qt names its hidden leader window as a tool window's
    // WM_TRANSIENT_FOR, which mutter rejects with a warning, and a window no manager
    // handles has no use for one.
    if (x11::Desktop::active()) return flags | Qt::Window | Qt::X11BypassWindowManagerHint;
    return flags | Qt::Tool;
}

ConsolePanel::ConsolePanel(platform::Rect contentRect, ConsoleView* content)
    : QWidget(nullptr, panelFlags()), content_(content), frame_(contentRect) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Qt shows tooltips only in the active window, which the panel never is.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Zembrin"));
    VisualEffectBackground::prepare(this);
    content_->setParent(this);
    content_->setFocusPolicy(Qt::NoFocus);
    content_->setBackdropMode(VisualEffectBackground::modeFor(this));
    setGeometry(toQt(contentRect));
    x11::Desktop::stayAbove(this);
}

QRect ConsolePanel::toQt(platform::Rect frame) {
    // The global origin is the primary display's top-left; Qt's may be elsewhere.
    QPoint primary;
    if (auto* screen = QGuiApplication::primaryScreen()) primary = screen->geometry().topLeft();
    return QRect(primary.x() + static_cast<int>(std::lround(frame.minX())),
                 primary.y() + static_cast<int>(std::lround(frame.minY())),
                 static_cast<int>(std::lround(frame.width())), static_cast<int>(std::lround(frame.height())));
}

platform::Rect ConsolePanel::fromQt(const QRect& rect) {
    QPoint primary;
    if (auto* screen = QGuiApplication::primaryScreen()) primary = screen->geometry().topLeft();
    return {{static_cast<double>(rect.left() - primary.x()), static_cast<double>(rect.top() - primary.y())},
            {static_cast<double>(rect.width()), static_cast<double>(rect.height())}};
}

void ConsolePanel::setFrame(platform::Rect frame) {
    frame_ = frame;
    setGeometry(toQt(frame));
    // A hidden widget gets its resize event only when shown; the content must
    // take the new size now, so a grab or a content-size check sees it.
    content_->setGeometry(0, 0, width(), height());
    // Painted with the next frame rather than now: following the window, a
    // synchronous repaint would hold up a key or a scroll step falling due.
    if (QWidget::isVisible()) update();
}

void ConsolePanel::showPanel() {
    // Shown without activation (WA_ShowWithoutActivating), then raised above
    // whatever came up since, which needs no focus either.
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
}

void ConsolePanel::hidePanel() { hide(); }

bool ConsolePanel::isVisible() { return QWidget::isVisible(); }

platform::Size ConsolePanel::contentSize() {
    const QSize size = content_->sizeHint();
    return {static_cast<double>(size.width()), static_cast<double>(size.height())};
}

QRegion ConsolePanel::cornerMask(QSize size) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), size), ConsoleView::cornerRadius, ConsoleView::cornerRadius);
    return QRegion(shape.toFillPolygon().toPolygon());
}

void ConsolePanel::resizeEvent(QResizeEvent* event) {
    content_->setGeometry(rect());
    // Without a compositor the transparent corners would show black: cut them off.
    if (VisualEffectBackground::modeFor(this) == VisualEffectBackground::Mode::opaque) setMask(cornerMask(size()));
    QWidget::resizeEvent(event);
}

}  // namespace zembrin::ui
