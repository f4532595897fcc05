// The Qt windows under the program's own controllers: everything else is the
// simulated desktop, the windows are real (offscreen) Qt windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "App.h"
#include "ConsolePanel.h"
#include "ConsoleView.h"
#include "Context.h"
#include "GuiThread.h"
#include "KeyTap.h"
#include "Mirror.h"
#include "Onboarding.h"
#include "OnboardingWindow.h"
#include "PadView.h"
#include "QtWindowing.h"
#include "TouchOverlay.h"
#include "TouchPoints.h"
#include "platform/sim/SimDesktop.h"

namespace zembrin::ui::testing {
namespace {

class WiringTest : public ::testing::Test {
protected:
    sim::SimDesktop desk;
    QtWindowing windowing;
    platform::Platform base = desk.platform();
    platform::Platform qtPlatform{base.events,   base.programs, base.windows, base.settingsStore,
                                  base.displays, base.loop,     windowing};
    std::optional<Context> context{std::in_place, qtPlatform};

    ~WiringTest() override { context.reset(); }

    static void settle() { QCoreApplication::processEvents(); }

    void launchMirror(platform::Rect frame) {
        desk.launch(42, std::string(Mirror::programId));
        desk.addWindow(42, frame);
        desk.activate(42);
    }
};

TEST_F(WiringTest, consolePanelDocksBesideTheMirrorAndClicksReachTheRemote) {
    // One display the size of Qt's primary screen.
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    platform::Rect full{{0, 0}, {double(screen.width()), double(screen.height())}};
    desk.setDisplays({{full, full}});

    auto& console = ConsoleController::shared();
    console.setup();
    MirrorState::shared().onFrontChange = [](bool front) { ConsoleController::shared().frontChanged(front); };
    MirrorState::shared().start();
    launchMirror({{100, 50}, {300, 400}});
    settle();

    auto* front = dynamic_cast<GuiPanel<ConsolePanel>*>(console.panel.get());
    ASSERT_NE(front, nullptr);
    auto* panel = front->widget();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    // Docked 14 points right of the mirror, bottoms level, sized to the card.
    QSize card = panel->content()->sizeHint();
    EXPECT_EQ(panel->geometry(),
              QRect(screen.left() + 100 + 300 + 14, screen.top() + 450 - card.height(), card.width(), card.height()));

    // A click on the pad's down arrow goes through the remote: a scroll burst and a lit key.
    QPoint down = (panel->content()->layout().pad.topLeft() + PadView::buttonCentre(PadKey::down)).toPoint();
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, down);
    EXPECT_EQ(console.model->swipeCount.get(), 1);
    EXPECT_EQ(console.model->pressed.get(), PadKey::down);
    desk.advance(1.0);
    EXPECT_FALSE(desk.posted().empty());

    // Opening the list grows the panel at the next follow tick.
    QPoint list = panel->content()->layout().listButton.center().toPoint();
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, list);
    settle();
    desk.advance(0.25);
    EXPECT_EQ(panel->height(), panel->content()->sizeHint().height());
    EXPECT_GT(panel->height(), card.height());
    EXPECT_EQ(panel->geometry().bottom(), screen.top() + 450 - 1);

    desk.launch(77, "org.example.editor");
    desk.activate(77);
    settle();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(WiringTest, onboardingWindowFollowsTheStepsAndFinishes) {
    desk.setTrusted(false);
    OnboardingController::shared().show();
    OnboardingWindow* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* o = dynamic_cast<OnboardingWindow*>(w)) window = o;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("欢迎使用Zembrin"));
    settle();
    EXPECT_EQ(window->step(), 0);

    desk.setTrusted(true);
    desk.advance(1.0);  // the ticker notices the permission
    settle();
    EXPECT_EQ(window->step(), 1);
    EXPECT_EQ(window->markWidth(1).target(), 22);
    EXPECT_EQ(window->markWidth(1).motion(), motion::stepMarks);

    desk.launch(42, std::string(Mirror::programId));
    desk.advance(1.0);
    settle();
    EXPECT_EQ(window->step(), 2);
    EXPECT_EQ(window->look().button, "跳过");

    Remote::perform(PadKey::down);
    settle();
    EXPECT_EQ(window->step(), 3);

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, window->layout().button.center().toPoint());
    EXPECT_TRUE(Settings::shared().onboarded.get());
    EXPECT_FALSE(window->isVisible());
    OnboardingController::shared().show();  // the same window again, state kept
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->step(), 3);
}

TEST_F(WiringTest, touchOverlayLiesOverThePictureTakesNoInputAndRedrawsWithTheProfile) {
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    platform::Rect full{{0, 0}, {double(screen.width()), double(screen.height())}};
    desk.setDisplays({{full, full}});
    ConsoleController::shared().setup();
    MirrorState::shared().onFrontChange = [](bool front) { ConsoleController::shared().frontChanged(front); };
    MirrorState::shared().start();
    Settings::shared().profile.pictureAspect = 0.5;  // bars of 20 left and right of a 300 × 600 picture
    launchMirror({{100, 50}, {340, 600}});
    TouchPoints::shared().show(true);
    settle();

    auto* front = dynamic_cast<GuiPanel<TouchOverlay>*>(TouchPoints::shared().overlay.get());
    ASSERT_NE(front, nullptr);
    auto* overlay = front->widget();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), QRect(screen.left() + 120, screen.top() + 50, 300, 600));
    // Its input shape, empty but while calibrating, is set on X11 (tests/e2e: a click on a mark reaches the window).
    EXPECT_TRUE(overlay->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(overlay->focusPolicy(), Qt::NoFocus);

    // Shaped to the marks: the clear-screen point's pixel (259, 547) is in, a bare corner is not.
    auto shapeHas = [&](int x, int y) { return overlay->mask().contains(QPoint(x, y)); };
    EXPECT_TRUE(shapeHas(259, 547));
    EXPECT_FALSE(shapeHas(60, 60));

    AppProfile moved = Settings::shared().profile;
    moved.cleanPoint = {0.2, 0.1};  // → (60, 60)
    Settings::shared().notifyWillChange();
    Settings::shared().profile = moved;
    settle();
    EXPECT_TRUE(shapeHas(60, 60));
    EXPECT_FALSE(shapeHas(259, 547));
    EXPECT_EQ(overlay->look()[1].at, (platform::Point{60.5, 60.5}));

    TouchPoints::shared().show(false);
    EXPECT_FALSE(overlay->isVisible());
}

}  // namespace
}  // namespace zembrin::ui::testing
