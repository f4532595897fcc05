// The widgets' behaviour: the animations they start, where clicks land, what
// the card's controls change. Targets and durations are checked, not waited for.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>
#include <vector>

#include "ConsoleView.h"
#include "KeyCap.h"
#include "PadView.h"
#include "SystemKeysView.h"
#include "UiFixture.h"

namespace zembrin::ui::testing {
namespace {

// The tests write to the model, let settle() carry the change to the pad, then read the tweens the
// pad has started. The pad's answers to clicks end up in performed.
class PadViewTest : public UiTest {
protected:
    std::shared_ptr<ConsoleModel> model = std::make_shared<ConsoleModel>();
    // The pad is built from the model, so model has to be declared above it.
    PadView pad{model};
    std::vector<PadKey> performed;

    PadViewTest() {
        // Clicks are only recorded here, so a test sees which key the pad asked for without the
        // model changing.
        pad.setPerform([this](PadKey key) { performed.push_back(key); });
    }
};

TEST_F(PadViewTest, arrowLightsWithTheShortEaseOutAndGoesDarkTheSameWay) {
    model->tap(PadKey::down);
    settle();
    // The target is checked and not the value: it is set as soon as the refresh has run, however
    // far the animation has got.
    EXPECT_EQ(pad.litTween(PadKey::down).target(), 1);
    EXPECT_EQ(pad.litTween(PadKey::down).motion(), motion::keyPress);
    EXPECT_EQ(pad.litTween(PadKey::up).target(), 0);
    // By 0.13 s on the virtual clock the tap is over, so the same tween now heads back to 0.
    at(0.13);
    EXPECT_EQ(pad.litTween(PadKey::down).target(), 0);
    EXPECT_EQ(pad.litTween(PadKey::down).motion(), motion::keyPress);
}

TEST_F(PadViewTest, centreLightsOnlyForPlay) {
    model->tap(PadKey::play);
    settle();
    EXPECT_EQ(pad.litTween(PadKey::play).target(), 1);
    EXPECT_EQ(pad.litTween(PadKey::play).motion(), motion::keyPress);
    model->flash = PadKey::play;  // a glow does not light the centre
    // With pressed cleared in the same step, the flash is all that is left that could light the
    // centre.
    model->pressed = std::nullopt;
    settle();
    EXPECT_EQ(pad.litTween(PadKey::play).target(), 0);
}

TEST_F(PadViewTest, ringFillsOverTheThresholdFromEmptyEachTimeAndVanishesAtOnce) {
    for (int round = 0; round < 2; ++round) {
        // Round 0 presses at 0, holds at 0.3 and releases at 1.0; round 1 does so at 2.0, 2.3 and
        // 3.0. The second press therefore follows a ring that was already full once.
        double t0 = round * 2.0;
        at(t0);
        model->pressed = PadKey::right;
        settle();
        // Bound once and read again after each later step, so ringTween() has to hand out the
        // pad's own tween and not a copy.
        const Tween& ring = pad.ringTween(PadKey::right);
        EXPECT_EQ(ring.value(), 0) << "round " << round;  // starts empty, also after a full ring
        EXPECT_EQ(ring.target(), 1);
        EXPECT_EQ(ring.motion(), (Motion{0.3, Motion::Curve::linear}));
        EXPECT_TRUE(ring.running());

        // The hold beginning does not restart the fill.
        pad.finishAnimations();
        at(t0 + 0.3);
        // finishAnimations() has already put the ring at its end. If the hold started the fill
        // again, the ring would be running or below 1 in the checks that follow.
        model->holding = PadKey::right;
        settle();
        EXPECT_EQ(ring.value(), 1);
        EXPECT_FALSE(ring.running());

        at(t0 + 1.0);
        model->release(PadKey::right);
        settle();
        // Right after the refresh the ring is at 0 and not running: letting go sets the value
        // directly, with no tween back.
        EXPECT_EQ(ring.value(), 0);
        EXPECT_FALSE(ring.running());
        EXPECT_EQ(pad.ringTween(PadKey::left).value(), 0);
    }
}

TEST_F(PadViewTest, ringCutShortDisappearsWithoutAnimating) {
    model->pressed = PadKey::left;
    settle();
    // 0.2 s is short of the 0.3 s the ring takes, so the release comes in the middle of a fill.
    at(0.2);
    model->release(PadKey::left);
    settle();
    EXPECT_FALSE(pad.ringTween(PadKey::left).running());
    EXPECT_EQ(pad.ringTween(PadKey::left).value(), 0);
    EXPECT_FALSE(pad.look().arrow(PadKey::left).ringRunning);
}

TEST_F(PadViewTest, hitAreasAreTheInscribedCircles) {
    // Offsets count from the pad's centre with y growing downwards. The arrows' centres lie 48
    // from it, each circle filling a 40 × 40 frame, so its radius is 20.
    const QPointF c(PadView::padWidth / 2.0, PadView::padHeight / 2.0);
    struct Case {
        QPointF offset;
        std::optional<PadKey> expected;
    };
    // Worked through: (48 + 15, -15) is about 21.2 from the right arrow's centre, past its radius
    // of 20. (17, -17) is about 24.0 from the pad's centre, just beyond the centre button, and
    // about 35 from the nearest arrows.
    for (const Case& k : std::vector<Case>{
             {{0, -48}, PadKey::up},
             {{0, 48}, PadKey::down},
             {{-48, 0}, PadKey::left},
             {{48, 0}, PadKey::right},
             {{0, 0}, PadKey::play},
             {{48 + 19.5, 0}, PadKey::right},  // just inside the right arrow's circle
             {{48 + 15, -15}, std::nullopt},   // inside its 40 × 40 frame, outside the circle
             {{48 + 19, -19}, std::nullopt},   // the frame's corner
             {{0, 23.5}, PadKey::play},        // the centre button's edge
             {{17, -17}, std::nullopt},        // the disc between buttons
             {{0, -84}, std::nullopt},         // a caption
         }) {
        EXPECT_EQ(pad.buttonAt(c + k.offset), k.expected) << k.offset.x() << "," << k.offset.y();
    }
}

TEST_F(PadViewTest, aClickPerformsOnceWhenPressAndReleaseLandOnTheSameButton) {
    // The clicks are sent to the window, and the handle exists only once the pad has been shown.
    pad.show();
    QWindow* window = pad.windowHandle();
    ASSERT_NE(window, nullptr);
    auto point = [](PadKey key, QPointF offset = {}) { return (PadView::buttonCentre(key) + offset).toPoint(); };

    QTest::mouseClick(window, Qt::LeftButton, {}, point(PadKey::left));
    QTest::mouseClick(window, Qt::LeftButton, {}, point(PadKey::play));
    EXPECT_EQ(performed, (std::vector<PadKey>{PadKey::left, PadKey::play}));

    performed.clear();
    // Neither the key pressed nor the key released on may be performed. The vector was emptied
    // before, so one check covers the drag, the right button and the corner.
    QTest::mousePress(window, Qt::LeftButton, {}, point(PadKey::up));
    QTest::mouseRelease(window, Qt::LeftButton, {}, point(PadKey::down));  // dragged off
    QTest::mouseClick(window, Qt::RightButton, {}, point(PadKey::down));
    // (17, 17) is about 24 from the arrow's centre: within the 20 of its frame on both axes, but
    // outside the circle.
    QTest::mouseClick(window, Qt::LeftButton, {}, point(PadKey::right, {17, 17}));  // frame corner
    EXPECT_TRUE(performed.empty());
}

TEST_F(PadViewTest, sideCaptionsKeepTheirNaturalWidthInsideThePad) {
    // Every wording the side captions take, bold or not, is drawn whole, and
    // grows away from the pad from the frame edges 72 points from the centre.
    for (auto [pressed, holding] : {std::pair{std::optional<PadKey>{}, std::optional<PadKey>{}},
                                    std::pair{std::optional{PadKey::left}, std::optional{PadKey::left}},
                                    std::pair{std::optional{PadKey::right}, std::optional{PadKey::right}}}) {
        // Both fields are set together, as a held key has them; the first round clears both for
        // the resting captions.
        model->pressed = pressed;
        model->holding = holding;
        settle();
        QRectF left = pad.sideCaptionRect(PadKey::left), right = pad.sideCaptionRect(PadKey::right);
        // The inner edges stay fixed whatever the wording, so a longer caption can only grow
        // outwards, where the checks below stop it at the pad's own edges.
        EXPECT_DOUBLE_EQ(left.right(), PadView::padWidth / 2.0 - 72);
        EXPECT_DOUBLE_EQ(right.left(), PadView::padWidth / 2.0 + 72);
        QFontMetricsF title(systemFont(11.5, QFont::Bold));
        EXPECT_GE(right.width(), title.horizontalAdvance(QString::fromStdString(pad.look().right.title)));
        EXPECT_GE(left.left(), 0);
        EXPECT_LE(right.right(), PadView::padWidth);
    }
}

TEST_F(PadViewTest, aChangedCaptionRepaintsWhereItWasAndWhereItIsAndLeavesTheOtherKeysAlone) {
    model->pressed = PadKey::right;  // held past the threshold: a longer caption, in bold
    model->holding = PadKey::right;
    settle();
    // Ends the fades and lets the first paint pass before the recorder is installed; otherwise
    // those repaints would count as caused by the caption.
    pad.finishAnimations();
    pad.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pad));
    settle();
    QRegion painted;
    struct Recorder : QObject {
        QRegion* into;
        explicit Recorder(QRegion* region) : into(region) {}
        // Adds up the regions of the paint events and returns false, so the pad still gets each
        // event and paints as usual.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) *into += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } recorder(&painted);
    pad.installEventFilter(&recorder);

    // Has to be read before the model changes, since the area follows the current caption.
    const QRect was = pad.sideCaptionArea(PadKey::right);
    model->pressed = std::nullopt;  // let go: the caption shrinks back
    model->holding = std::nullopt;
    settle();
    const QRect now = pad.sideCaptionArea(PadKey::right);
    ASSERT_NE(was, now) << "the caption should change its room";
    // The settle() above ran the refresh that asks for the repaint; this one lets paint events
    // still waiting reach the recorder.
    settle();

    // Within the pad (the areas leave room for antialiasing past its edge).
    auto covered = [&](const QRect& area) { return (QRegion(area & pad.rect()) - painted).isEmpty(); };
    // Taking the painted region away from the area must leave nothing, so a repaint of only part
    // of the caption fails.
    EXPECT_TRUE(covered(was)) << "the old caption's room";
    EXPECT_TRUE(covered(now)) << "the new caption's room";
    // (The released key's own area, which the play button's edge overlaps, repaints as it fades.)
    for (PadKey other : {PadKey::up, PadKey::down, PadKey::left})
        EXPECT_FALSE(painted.intersects(PadView::buttonArea(other))) << static_cast<int>(other);
    pad.removeEventFilter(&recorder);
}

// ---------------------------------------------------------------- console

class ConsoleViewTest : public UiTest {
protected:
    std::shared_ptr<ConsoleModel> model = std::make_shared<ConsoleModel>();
    ConsoleView view{model, &Settings::shared()};
    std::vector<PadKey> performed;

    ConsoleViewTest() {
        view.setPerform([this](PadKey key) { performed.push_back(key); });
        // Given its preferred size before it is shown, so the places read from layout() are those
        // of a full card.
        view.resize(view.sizeHint());
        view.show();
    }
    // Goes through the window, so Qt itself finds the widget under the point, the pad included.
    // The point is in the view's coordinates.
    void click(QPointF at) { QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, at.toPoint()); }
    // buttonCentre() counts from the pad's corner, so the pad's place in the card is added.
    QPointF padPoint(PadKey key) const { return view.layout().pad.topLeft() + PadView::buttonCentre(key); }
};

TEST_F(ConsoleViewTest, switchFlipsInterceptionAndStoresIt) {
    click(view.layout().toggle.center());
    EXPECT_FALSE(Settings::shared().enabled.get());
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(desk.settingWrites().empty());
    EXPECT_EQ(desk.settingWrites().back(), (std::pair<std::string, bool>{"enabled", false}));
    click(view.layout().toggle.center());
    EXPECT_TRUE(Settings::shared().enabled.get());
}

TEST_F(ConsoleViewTest, padIgnoresTheMouseWhileInterceptionIsOffButTheCardStaysUsable) {
    click(padPoint(PadKey::down));
    EXPECT_EQ(performed, std::vector<PadKey>{PadKey::down});

    performed.clear();
    Settings::shared().enabled = false;
    // The pad learns of the switch only through the refresh, so the clicks have to come after it.
    settle();
    EXPECT_DOUBLE_EQ(view.pad()->opacity(), 0.35);
    click(padPoint(PadKey::down));
    click(padPoint(PadKey::play));
    EXPECT_TRUE(performed.empty());
    click(view.layout().clean.center());
    // The clean button reports through the same callback as the pad, which is why it shows up in
    // performed; the list button changes the model itself.
    EXPECT_EQ(performed, std::vector<PadKey>{PadKey::clearScreen});
    click(view.layout().listButton.center());
    EXPECT_TRUE(model->showSystem.get());
}

TEST_F(ConsoleViewTest, listButtonUnfoldsTheListWithTheShortAnimationAndGrowsTheCard) {
    int folded = view.sizeHint().height();
    click(view.layout().listButton.center());
    EXPECT_TRUE(model->showSystem.get());
    settle();
    EXPECT_EQ(view.listReveal().target(), 1);
    EXPECT_EQ(view.listReveal().motion(), motion::listToggle);
    EXPECT_EQ(view.listButtonFill().target(), 0.2);
    EXPECT_EQ(view.listButtonFill().motion(), motion::listToggle);
    // The size hint is already that of the open list, without waiting for the reveal to finish;
    // the same holds for folding below.
    int unfolded = view.sizeHint().height();
    EXPECT_GT(unfolded, folded + 3 * 18);  // three grid rows and their spacing

    // The layout is asked again, so the click lands on the button wherever the grown card has put
    // it.
    click(view.layout().listButton.center());
    settle();
    EXPECT_FALSE(model->showSystem.get());
    EXPECT_EQ(view.listReveal().target(), 0);
    EXPECT_EQ(view.listButtonFill().target(), 0.07);
    EXPECT_EQ(view.sizeHint().height(), folded);
}

TEST_F(ConsoleViewTest, withoutTheShortcutSettingThereIsNoButtonNorList) {
    model->showSystem = true;
    settle();
    int open = view.sizeHint().height();
    Settings::shared().showSystemKeys = false;
    settle();
    // An empty rectangle stands for a button that is not there.
    EXPECT_TRUE(view.layout().listButton.isEmpty());
    EXPECT_LT(view.sizeHint().height(), open);
    EXPECT_TRUE(model->showSystem.get());  // kept for when the setting returns
    Settings::shared().showSystemKeys = true;
    settle();
    EXPECT_EQ(view.sizeHint().height(), open);
}

TEST_F(ConsoleViewTest, cardFadesWhenIdleAndHoverKeepsItAwake) {
    model->scheduleIdle();  // as when the mirroring window comes to the front
    at(3.0);
    EXPECT_EQ(view.cardOpacity().target(), 0.6);
    EXPECT_EQ(view.cardOpacity().motion(), motion::cardFade);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent() delivers before it returns, so hovering can be checked at once; the opacity
    // needs the refresh first.
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(model->hovering);
    settle();
    EXPECT_EQ(view.cardOpacity().target(), 1);
    at(20);
    EXPECT_EQ(view.cardOpacity().target(), 1);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(model->hovering);
    // The pointer left at 20 and the idle time is 3 s, counted afresh from then: still awake at
    // 22.99, faded at 23.0.
    at(22.99);
    EXPECT_EQ(view.cardOpacity().target(), 1);
    at(23.0);
    EXPECT_EQ(view.cardOpacity().target(), 0.6);
}

TEST_F(ConsoleViewTest, headerNamesTheTargetApp) {
    EXPECT_EQ(view.look().appName, "· 红果短剧");
    QRectF name = view.layout().appName;
    EXPECT_GT(name.width(), 0);
    EXPECT_LE(name.right(), view.layout().toggle.left());  // not cut by the switch
}

TEST_F(ConsoleViewTest, aLongAppNameStopsShortOfTheSwitchAndEndsInAnEllipsis) {
    Settings::shared().profile.name = "一个非常非常长的短剧应用名字也许来自配置文件";
    // The name is written inside the profile, so the observers are told by hand; settle() then
    // lets the view lay out the new name.
    Settings::shared().notifyWillChange();
    settle();
    const QRectF name = view.layout().appName;
    EXPECT_LE(name.right(), view.layout().toggle.left());
    // The text gets the rectangle's width less 8, and the width check below uses the same figure.
    const QString shown =
        ConsoleView::fittedName(QString::fromStdString(Settings::shared().profile.name), view.font(), name.width() - 8);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(QFontMetricsF(view.font()).horizontalAdvance(shown), name.width() - 8);
    // A name with room to spare comes back unchanged, without an ellipsis.
    EXPECT_EQ(ConsoleView::fittedName(QStringLiteral("红果短剧"), view.font(), 200), QStringLiteral("红果短剧"));
}

// Needs no fixture: the rectangles follow from the row, the origin and the width passed in.
TEST(SystemKeysLayout, eachColumnsDescriptionsStartOnOneEdgeWithinTheCard) {
    const SystemKeysView list;
    const double width = 236;
    const QPointF origin(12, 300);
    const std::size_t rows = SystemKeysView::defaultRows().size();
    // Rows fill two columns in turn, so rows 0 and 1 give each column's edge and the loop starts
    // after them. Row 5, for example, is compared with row 1.
    for (std::size_t i = 2; i < rows; ++i) {
        EXPECT_EQ(list.descriptionRect(i, origin, width).left(), list.descriptionRect(i % 2, origin, width).left())
            << "row " << i;
        // Two points of slack past the card's width: with origin 12 and width 236 a description
        // may end at 250 at most.
        EXPECT_LE(list.descriptionRect(i, origin, width).right(), origin.x() + width + 2) << "row " << i;
        // The key cap ends before its description begins.
        EXPECT_LT(list.cellRect(i, origin, width).left() + KeyCap::size(SystemKeysView::defaultRows()[i].first).width(),
                  list.descriptionRect(i, origin, width).left());
    }
}

}  // namespace
}  // namespace zembrin::ui::testing
