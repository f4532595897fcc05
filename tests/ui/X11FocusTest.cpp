// Under a real X server and window manager (tests/ui/x11-focus.sh starts
// Xvfb and openbox): the console panel shows and takes clicks while the
// focused window keeps the keyboard focus. Skipped on other platforms.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <vector>

#include "ConsolePanel.h"
#include "ConsoleView.h"
#include "PadView.h"
#include "QtWindowing.h"
#include "UiFixture.h"
#include "VisualEffectBackground.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zembrin::ui::testing {
namespace {

Display* display() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

Window inputFocus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    return focus;
}

/// Waits (for the window manager, at most two seconds) until condition holds.
bool waitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(2000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

void clickAt(QPoint global) {
    Display* dpy = display();
    XTestFakeMotionEvent(dpy, -1, global.x(), global.y(), 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
}

class X11Focus : public UiTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !display())
            GTEST_SKIP() << "needs an X11 display (tests/ui/x11-focus.sh)";
    }
};

TEST_F(X11Focus, panelShowsAndTakesClicksWithoutTakingTheFocus) {
    QWidget target;
    target.setWindowTitle(QStringLiteral("target"));
    target.setGeometry(100, 100, 300, 400);
    target.show();
    target.activateWindow();
    ASSERT_TRUE(waitFor([&] { return inputFocus() == static_cast<Window>(target.winId()); }))
        << "the window manager did not focus the target";

    auto made = QtWindowing().createConsolePanel({{0, 0}, {260, 300}});
    auto& panel = dynamic_cast<ConsolePanel&>(*made);
    std::vector<PadKey> performed;
    panel.content()->setPerform([&](PadKey key) { performed.push_back(key); });
    platform::Size size = panel.fittingSize();
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    panel.setFrame({{414, double(screen.height()) - 500}, size}, true);
    panel.orderFrontRegardless();
    ASSERT_TRUE(waitFor([&] { return panel.isVisible() && panel.windowHandle()->isExposed(); }));

    XWindowAttributes attributes{};
    XGetWindowAttributes(display(), static_cast<Window>(panel.winId()), &attributes);
    EXPECT_TRUE(attributes.override_redirect) << "the panel is left to the window manager";
    // Xvfb composites nothing: an opaque card with its corners cut off.
    EXPECT_EQ(VisualEffectBackground::modeFor(&panel), VisualEffectBackground::Mode::opaque);
    EXPECT_FALSE(panel.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(panel.mask().contains(QPoint(130, 100)));
    EXPECT_EQ(panel.geometry().topLeft(), QPoint(414, 500 - int(size.height)));

    QTest::qWait(100);
    EXPECT_EQ(inputFocus(), static_cast<Window>(target.winId())) << "showing the panel moved the focus";

    QPoint down =
        panel.mapToGlobal((panel.content()->layout().pad.topLeft() + PadView::buttonCentre(PadKey::down)).toPoint());
    clickAt(down);
    ASSERT_TRUE(waitFor([&] { return !performed.empty(); })) << "the click did not reach the pad";
    EXPECT_EQ(performed, std::vector<PadKey>{PadKey::down});
    QTest::qWait(100);
    EXPECT_EQ(inputFocus(), static_cast<Window>(target.winId())) << "clicking the panel moved the focus";
    EXPECT_FALSE(panel.isActiveWindow());

    // Another window raised over the same place does not cover the panel.
    target.raise();
    QTest::qWait(100);
    performed.clear();
    clickAt(down);
    EXPECT_TRUE(waitFor([&] { return !performed.empty(); })) << "the panel went under the target";
}

}  // namespace
}  // namespace zembrin::ui::testing
