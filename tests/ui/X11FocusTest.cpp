// Under a real X server and window manager (tests/ui/x11-focus.sh starts
// Xvfb and openbox): the console panel shows and takes clicks while the
// focused window keeps the keyboard focus. Skipped on other platforms.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ConsolePanel.h"
#include "ConsoleView.h"
#include "GuiThread.h"
#include "PadView.h"
#include "QtWindowing.h"
#include "TouchOverlay.h"
#include "UiFixture.h"
#include "VisualEffectBackground.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zembrin::ui::testing {
namespace {

// Drives panels made by QtWindowing with synthetic XTest input and reads focus, stacking and
// window attributes back through Xlib, on the connection Qt itself uses. The X11Focus tests need a
// window manager to give a target window the focus; the X11Bare tests skip themselves when one
// announces itself. Results that arrive with a delay are polled with waitFor, while checks that
// nothing happened sleep for a fixed time first. display() is null when the application does not
// run on X11. Both fixtures skip in that case, so the other helpers use the connection unchecked.
Display* display() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Asks the server, not Qt, so the answer also holds for a change Qt has not yet heard of. With no
// focus window the result matches no widget's winId.
Window inputFocus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    return focus;
}

/// Waits (for the window manager, at most two seconds) until condition holds.
bool waitFor(const std::function<bool()>& condition) {
    // The condition is tested before the deadline, so one that already holds returns without
    // waiting, and the last wait is followed by one more test.
    QDeadlineTimer deadline(2000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        // qWait runs the event loop; a plain sleep would keep Qt from seeing the X events that
        // many of the conditions depend on.
        QTest::qWait(20);
    }
    return true;
}

void moveTo(QPoint global) {
    // Screen -1 means the screen the pointer is on, and the coordinates count from its root
    // window.
    XTestFakeMotionEvent(display(), -1, global.x(), global.y(), 0);
    // Xlib buffers requests. Nothing here asks for a reply, so without the flush the motion could
    // stay in the client.
    XFlush(display());
}

// The pointer moves first because a button event goes to whatever window lies under it. This makes
// the click a test of stacking too: a covered panel does not get it.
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

class X11Bare : public UiTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !display())
            GTEST_SKIP() << "needs an X11 display (tests/ui/x11-focus.sh)";
        // With True the atom is only looked up, not created; none means that no client has ever
        // named it. An atom outlives the client that made it, so finding one proves nothing yet
        // and the property itself must be read.
        Atom check = XInternAtom(display(), "_NET_SUPPORTING_WM_CHECK", True);
        if (check) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // Reads one item from the root window without deleting it. The count stays 0 when the
            // property is absent.
            XGetWindowProperty(display(), DefaultRootWindow(display()), check, 0, 1, False, AnyPropertyType, &type,
                               &format, &count, &after, &data);
            if (data) XFree(data);
            if (count) GTEST_SKIP() << "a window manager runs";
        }
    }
};

TEST_F(X11Focus, panelShowsAndTakesClicksWithoutTakingTheFocus) {
    QWidget target;
    target.setWindowTitle(QStringLiteral("target"));
    target.setGeometry(100, 100, 300, 400);
    target.show();
    target.activateWindow();
    // activateWindow is only a request to the window manager. The later focus checks compare
    // against the target, so it must really hold the focus before the panel appears.
    ASSERT_TRUE(waitFor([&] { return inputFocus() == static_cast<Window>(target.winId()); }))
        << "the window manager did not focus the target";

    // The cast to a reference throws if the factory returns another kind of panel, so the test
    // cannot go on with a wrong widget.
    auto made = QtWindowing().createConsolePanel({{0, 0}, {260, 300}});
    auto& panel = *dynamic_cast<GuiPanel<ConsolePanel>&>(*made).widget();
    std::vector<PadKey> performed;
    panel.content()->setPerform([&](PadKey key) { performed.push_back(key); });
    platform::Size size = panel.contentSize();
    // The target spans x 100 to 400 and y 100 to 500, so 414 leaves a gap of 14 and the bottoms
    // are level. A card 300 high would have its top at 200.
    panel.setFrame({{414, 500 - size.height}, size});  // its bottom at 500
    panel.showPanel();
    // isVisible tells only that Qt has shown the widget; isExposed waits until the window is
    // really on the screen and can be clicked.
    ASSERT_TRUE(waitFor([&] { return panel.isVisible() && panel.windowHandle()->isExposed(); }));

    // An override-redirect window is mapped without the window manager stepping in, so it is
    // neither framed nor given the focus by it.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display(), static_cast<Window>(panel.winId()), &attributes);
    EXPECT_TRUE(attributes.override_redirect) << "the panel is left to the window manager";
    // Xvfb composites nothing: an opaque card with its corners cut off.
    EXPECT_EQ(VisualEffectBackground::modeFor(&panel), VisualEffectBackground::Mode::opaque);
    EXPECT_FALSE(panel.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(panel.mask().contains(QPoint(130, 100)));
    EXPECT_EQ(panel.geometry().topLeft(), QPoint(414, 500 - int(size.height)));

    // A stolen focus would show up late, and waitFor would succeed at once on a focus that has not
    // moved yet. Hence the fixed pause before the check.
    QTest::qWait(100);
    EXPECT_EQ(inputFocus(), static_cast<Window>(target.winId())) << "showing the panel moved the focus";

    // buttonCentre counts from the pad's corner, so the pad's own offset is added before mapping
    // to the screen.
    QPoint down =
        panel.mapToGlobal((panel.content()->layout().pad.topLeft() + PadView::buttonCentre(PadKey::down)).toPoint());
    clickAt(down);
    ASSERT_TRUE(waitFor([&] { return !performed.empty(); })) << "the click did not reach the pad";
    EXPECT_EQ(performed, std::vector<PadKey>{PadKey::down});
    QTest::qWait(100);
    EXPECT_EQ(inputFocus(), static_cast<Window>(target.winId())) << "clicking the panel moved the focus";
    EXPECT_FALSE(panel.isActiveWindow());

    // The target raised, clicked or made full screen over the panel does not cover it.
    target.setGeometry(300, 60, 600, 700);
    // The target now covers x 300 to 900 and y 60 to 760, all round the panel, so a panel that
    // fell below it could not be clicked.
    ASSERT_TRUE(waitFor([&] { return target.geometry().contains(panel.geometry()); }));
    // With the target at (300, 60) this is (340, 100), left of the panel's edge at 414, so the
    // click lands on the target.
    const QPoint onTarget = target.geometry().topLeft() + QPoint(40, 40);
    const std::pair<const char*, std::function<void()>> covers[] = {
        {"raised", [&] { target.raise(); }},
        {"clicked", [&] { clickAt(onTarget); }},
        {"full screen", [&] { target.showFullScreen(); }},
    };
    // The steps build on each other, and full screen comes last because it is not undone. The
    // pause gives the window manager time to restack and the panel time to answer.
    for (const auto& [name, cover] : covers) {
        cover();
        QTest::qWait(200);
        // Cleared just before the click, so a key from an earlier round cannot pass for this one.
        performed.clear();
        clickAt(down);
        EXPECT_TRUE(waitFor([&] { return !performed.empty(); })) << "the panel went under the target: " << name;
    }
}

// Openbox stacks its frames under a window of its own that stays below the
// panel; most other window managers raise a frame to the very top. Without a
// window manager (x11-focus.sh runs this once it has stopped openbox) a raised
// window goes to the very top too.
TEST_F(X11Bare, panelStaysAboveAWindowRaisedOverIt) {
    auto made = QtWindowing().createConsolePanel({{0, 0}, {260, 300}});
    auto& panel = *dynamic_cast<GuiPanel<ConsolePanel>&>(*made).widget();
    std::vector<PadKey> performed;
    panel.content()->setPerform([&](PadKey key) { performed.push_back(key); });
    panel.setFrame({{414, 500 - panel.contentSize().height}, panel.contentSize()});  // its bottom at 500
    QWidget target;
    target.setGeometry(300, 60, 600, 700);
    target.show();
    ASSERT_TRUE(waitFor([&] { return target.windowHandle()->isExposed(); }));
    panel.showPanel();
    ASSERT_TRUE(waitFor([&] { return panel.isVisible() && panel.windowHandle()->isExposed(); }));
    const QPoint down =
        panel.mapToGlobal((panel.content()->layout().pad.topLeft() + PadView::buttonCentre(PadKey::down)).toPoint());

    // Several rounds, because a panel that came back on top only once would pass the first and
    // fail the next.
    for (int round = 0; round < 3; ++round) {
        // As a window manager raises a frame: to the top, at once.
        XRaiseWindow(display(), static_cast<Window>(target.winId()));
        XFlush(display());
        QTest::qWait(100);
        performed.clear();
        clickAt(down);
        EXPECT_TRUE(waitFor([&] { return !performed.empty(); })) << "the panel went under the window, round " << round;
    }
}

// Two windows that each raise themselves when covered could set each other off without end. The
// first half checks that both get above the target, the second that they then come to rest.
TEST_F(X11Bare, panelAndTouchPointsBothStayAboveAWindowRaisedOverThemAndThenKeepStill) {
    auto made = QtWindowing().createConsolePanel({{0, 0}, {260, 300}});
    auto& panel = *dynamic_cast<GuiPanel<ConsolePanel>&>(*made).widget();
    panel.setFrame({{414, 500 - panel.contentSize().height}, panel.contentSize()});  // its bottom at 500
    // The overlay over the same place as the panel, so each lies right above the other at times.
    auto overlay = QtWindowing().createTouchOverlay({{300, 60}, {600, 700}});
    QWidget* overlayWidget = dynamic_cast<GuiPanel<TouchOverlay>&>(*overlay).widget();
    ASSERT_TRUE(overlayWidget);
    QWidget target;
    target.setGeometry(300, 60, 600, 700);
    target.show();
    ASSERT_TRUE(waitFor([&] { return target.windowHandle()->isExposed(); }));
    panel.showPanel();
    overlay->showPanel();
    ASSERT_TRUE(waitFor([&] { return panel.isVisible() && overlayWidget->isVisible(); }));

    // Stacking order, bottom to top, of the three windows.
    auto above = [&](QWidget& upper) {
        // XQueryTree lists the root's children from bottom to top. With no window manager to put
        // frames around them, the top-level windows are direct children and can be found by winId.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display(), DefaultRootWindow(display()), &root, &parent, &children, &count);
        int targetAt = -1, upperAt = -1;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == static_cast<Window>(target.winId())) targetAt = static_cast<int>(i);
            if (children[i] == static_cast<Window>(upper.winId())) upperAt = static_cast<int>(i);
        }
        if (children) XFree(children);
        // Target at index 3 and panel at 5 gives true. The second test rejects a target that was
        // not found, where 5 > -1 would otherwise pass.
        return upperAt > targetAt && targetAt >= 0;
    };
    for (int round = 0; round < 3; ++round) {
        XRaiseWindow(display(), static_cast<Window>(target.winId()));
        XFlush(display());
        // Both are tested in one condition, so they must be seen above the target in the same
        // poll.
        EXPECT_TRUE(waitFor([&] { return above(panel) && above(*overlayWidget); })) << "covered, round " << round;
    }

    // Once both are above, nothing restacks any more: they do not take turns raising themselves.
    QTest::qWait(200);
    // A connection of its own leaves Qt's event selection on the root window alone and has a queue
    // with nothing but these events.
    Display* watch = XOpenDisplay(DisplayString(display()));
    ASSERT_TRUE(watch);
    XSelectInput(watch, DefaultRootWindow(watch), SubstructureNotifyMask);
    // Makes sure the server has taken the selection before the watch time starts; False keeps
    // events that are already queued.
    XSync(watch, False);
    QTest::qWait(400);
    int restacks = 0;
    // XPending does not block, whereas XNextEvent on an empty queue would.
    while (XPending(watch)) {
        XEvent event;
        XNextEvent(watch, &event);
        // ConfigureNotify also reports moves and resizes, so the count of 0 demands that no
        // top-level window changes in these ways either.
        restacks += event.type == ConfigureNotify;
    }
    XCloseDisplay(watch);
    EXPECT_EQ(restacks, 0);
}

// Qt by default shows tooltips only in the active window, so hovering has to be tried while
// another window holds the focus.
TEST_F(X11Focus, tooltipsShowOnHoverThoughThePanelIsNeverActive) {
    QWidget target;
    target.setGeometry(100, 100, 300, 400);
    target.show();
    target.activateWindow();
    ASSERT_TRUE(waitFor([&] { return inputFocus() == static_cast<Window>(target.winId()); }));

    auto made = QtWindowing().createConsolePanel({{0, 0}, {260, 300}});
    auto& panel = *dynamic_cast<GuiPanel<ConsolePanel>&>(*made).widget();
    panel.setFrame({{500, 500 - panel.contentSize().height}, panel.contentSize()});  // its bottom at 500
    panel.showPanel();
    ASSERT_TRUE(waitFor([&] { return panel.isVisible() && panel.windowHandle()->isExposed(); }));

    const ConsoleView& view = *panel.content();
    struct Case {
        QPointF at;
        QString text;
    };
    for (const Case& c : {Case{view.layout().toggle.center(), QStringLiteral("开关快捷键（Ctrl+Alt+M）")},
                          Case{view.layout().listButton.center(), QStringLiteral("手机镜像自带快捷键")}}) {
        // (20, 20) lies outside both windows, so each case starts with the pointer entering the
        // panel afresh.
        moveTo(QPoint(20, 20));
        QTest::qWait(50);
        moveTo(view.mapToGlobal(c.at.toPoint()));
        EXPECT_TRUE(waitFor([&] { return QToolTip::isVisible() && QToolTip::text() == c.text; }))
            << c.text.toStdString() << " — shown: " << QToolTip::text().toStdString();
        // Removes the first tooltip so that it is not still up during the second case.
        QToolTip::hideText();
    }
    EXPECT_FALSE(panel.isActiveWindow());
    EXPECT_EQ(inputFocus(), static_cast<Window>(target.winId()));
}

TEST_F(X11Focus, theCompositorDrawsTheShadowWhereOneRuns) {
    // A compositing manager owns _NET_WM_CM_S<screen>; here the test owns it.
    Display* dpy = display();
    // On screen 0 the name is _NET_WM_CM_S0.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
    const Atom selection = XInternAtom(dpy, name.c_str(), False);
    // The window is never mapped; it exists only to own the selection.
    Window owner = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, selection, owner, CurrentTime);
    // The server must know the owner before the panel is made and looks for a compositor.
    XSync(dpy, False);
    {
        auto made = QtWindowing().createConsolePanel({{0, 0}, {260, 300}});
        auto& panel = *dynamic_cast<GuiPanel<ConsolePanel>&>(*made).widget();
        EXPECT_EQ(VisualEffectBackground::modeFor(&panel), VisualEffectBackground::Mode::translucent);
        EXPECT_FALSE(panel.windowFlags() & Qt::NoDropShadowWindowHint);
    }
    // Destroying the owner frees the selection, so the next panel is made with no compositor
    // present.
    XDestroyWindow(dpy, owner);
    XSync(dpy, False);
    auto made = QtWindowing().createConsolePanel({{0, 0}, {260, 300}});
    auto& panel = *dynamic_cast<GuiPanel<ConsolePanel>&>(*made).widget();
    EXPECT_EQ(VisualEffectBackground::modeFor(&panel), VisualEffectBackground::Mode::opaque);
    EXPECT_TRUE(panel.windowFlags() & Qt::NoDropShadowWindowHint) << "nothing would draw it";
}

}  // namespace
}  // namespace zembrin::ui::testing
