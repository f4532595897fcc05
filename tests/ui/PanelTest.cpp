// The console panel window and the windowing services on Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <thread>

#include "ConsolePanel.h"
#include "ConsoleView.h"
#include "GuiThread.h"
#include "OnboardingWindow.h"
#include "PadView.h"
#include "QtWindowing.h"
#include "UiFixture.h"

namespace zembrin::ui::testing {
namespace {

class PanelTest : public UiTest {
protected:
    std::unique_ptr<platform::PanelWindow> made = QtWindowing().createConsolePanel({{0, 0}, {260, 300}});
    ConsolePanel& panel = *dynamic_cast<GuiPanel<ConsolePanel>&>(*made).widget();
};

TEST_F(PanelTest, createdHiddenAtTheContentRectHostingTheSharedModel) {
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.frame(), (platform::Rect{{0, 0}, {260, 300}}));
    ASSERT_NE(panel.content(), nullptr);
    // The console view draws the controller's model: a tap there lights its pad.
    ConsoleController::shared().model->tap(PadKey::down);
    settle();
    EXPECT_TRUE(panel.content()->pad()->look().arrow(PadKey::down).lit);
}

TEST_F(PanelTest, neverTakesTheFocusNorAppearsAsAnOrdinaryWindow) {
    Qt::WindowFlags flags = panel.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);

    // Whether a click moves the focus is up to the window system; the offscreen
    // platform activates every window it shows, so that is checked under X11.
    panel.showPanel();
    EXPECT_TRUE(panel.isVisible());
    panel.hidePanel();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PanelTest, framesCrossInGlobalPointsFromThePrimaryDisplaysCorner) {
    QRect primary = QGuiApplication::primaryScreen()->geometry();
    platform::Rect frame{{514, 100}, {260, 262}};
    panel.setFrame(frame);
    EXPECT_EQ(panel.frame(), frame);
    EXPECT_EQ(panel.geometry(), QRect(primary.left() + 514, primary.top() + 100, 260, 262));
    EXPECT_EQ(ConsolePanel::fromQt(ConsolePanel::toQt(frame)), frame);
    // The content fills the panel.
    EXPECT_EQ(panel.content()->geometry(), QRect(0, 0, 260, 262));
}

TEST_F(PanelTest, contentSizeFollowsTheContent) {
    platform::Size folded = panel.contentSize();
    EXPECT_EQ(folded.width, 260);
    EXPECT_EQ(folded.height, panel.content()->sizeHint().height());
    ConsoleController::shared().model->showSystem = true;
    settle();
    EXPECT_GT(panel.contentSize().height, folded.height);
    EXPECT_EQ(panel.contentSize().width, 260);
}

// The logic calls the panel from the input thread: the answers come at once
// from the front's record, and the widget changes on the GUI thread.
TEST_F(PanelTest, callsFromAnotherThreadAnswerAtOnceAndChangeTheWindowOnTheGuiThread) {
    const platform::Size size = made->contentSize();
    const platform::Rect frame{{514, 100}, {260, 262}};
    platform::Rect frameThere;
    platform::Size sizeThere;
    bool visibleThere = false;
    std::thread([&] {
        made->setFrame(frame);
        made->showPanel();
        frameThere = made->frame();
        visibleThere = made->isVisible();
        sizeThere = made->contentSize();
    }).join();
    EXPECT_EQ(frameThere, frame);
    EXPECT_TRUE(visibleThere);
    EXPECT_EQ(sizeThere, size);
    EXPECT_FALSE(panel.QWidget::isVisible());  // not yet: the GUI thread has not run its loop
    settle();
    EXPECT_TRUE(panel.QWidget::isVisible());
    EXPECT_EQ(ConsolePanel::fromQt(panel.geometry()), frame);

    // The list opened meanwhile: the size read there is the one measured last, then the new one.
    ConsoleController::shared().model->showSystem = true;
    settle();
    std::thread([&] { sizeThere = made->contentSize(); }).join();
    EXPECT_EQ(sizeThere, size);
    settle();
    std::thread([&] {
        sizeThere = made->contentSize();
        made->hidePanel();
        visibleThere = made->isVisible();
    }).join();
    EXPECT_GT(sizeThere.height, size.height);
    EXPECT_FALSE(visibleThere);
    settle();
    EXPECT_FALSE(panel.QWidget::isVisible());
}

TEST_F(UiTest, onboardingWindowIsFixedTitledAndOnlyHidesWhenClosed) {
    int appeared = 0;
    auto window = QtWindowing().createOnboardingWindow({{0, 0}, {460, 340}}, "欢迎使用Zembrin", [&] { ++appeared; });
    QWidget& widget = *dynamic_cast<GuiOnboarding<OnboardingWindow>&>(*window).widget();
    EXPECT_EQ(widget.windowTitle(), QStringLiteral("欢迎使用Zembrin"));
    EXPECT_EQ(widget.size(), QSize(460, 340));
    EXPECT_EQ(widget.minimumSize(), widget.maximumSize());  // not resizable
    EXPECT_FALSE(widget.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(widget.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(widget.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->isVisible());

    window->center();
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(widget.geometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(widget.geometry().center().y() - area.center().y()), 1);

    window->showFocused();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(appeared, 1);
    widget.close();  // the title bar's close button
    EXPECT_FALSE(window->isVisible());
    window->showFocused();
    EXPECT_EQ(appeared, 1);  // the view came on screen once; it is the same window
    window->close();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace zembrin::ui::testing
