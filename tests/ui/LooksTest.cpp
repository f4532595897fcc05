// The views' looks as functions of the model, on the virtual clock.
#include "Looks.h"
#include "Style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "UiFixture.h"

namespace zembrin::ui::testing {
namespace {

// The number behind the key picks the name, so this list must keep the order in which PadKey
// declares its keys. A key added there without a name here would read past the end of the array.
const char* keyName(PadKey key) {
    static const char* names[] = {"up", "down", "left", "right", "play", "clean"};
    return names[static_cast<int>(key)];
}

/// What differs from the pad at rest, in a few words: lit arrows, rings, a lit
/// centre, bold captions (with *) and side titles. The numbers that go with each
/// state are checked for every probe in padInvariants.
std::string summary(const PadLook& look) {
    std::ostringstream out;
    // The fixed order of these loops is part of the format: arrows first, then the centre, the top
    // and bottom captions and the side titles. The expected strings are compared as a whole, so a
    // right arrow held long enough reads "right:lit right:ring 2× 播放*".
    for (PadKey key : {PadKey::up, PadKey::down, PadKey::left, PadKey::right}) {
        if (look.arrow(key).lit) out << keyName(key) << ":lit ";
        if (look.arrow(key).ringRunning) out << keyName(key) << ":ring ";
    }
    if (look.center.lit) out << "play:lit ";
    for (const auto* c : {&look.top, &look.bottom})
        if (c->bold) out << c->text << "* ";
    // A side title appears when it is bold or says something other than its resting words. Top and
    // bottom captions appear only when bold, so a wrong but plain caption does not show up here.
    for (const auto* s : {&look.left, &look.right})
        if (s->bold || (s->title != "后退" && s->title != "快进")) out << s->title << (s->bold ? "* " : " ");
    std::string text = out.str();
    // Every item above ends in a space, and the last one is dropped. At rest there is nothing to
    // drop, and pop_back on an empty string is undefined.
    if (!text.empty()) text.pop_back();
    return text;
}

// Ties each opacity, scale and tone to the flag that goes with it, which lets the expected strings
// speak of flags alone. The checks are EXPECTs, so one wrong number does not hide the others.
void padInvariants(const PadLook& look) {
    for (const ArrowLook& a : look.arrows) {
        EXPECT_DOUBLE_EQ(a.fillOpacity, a.lit ? 0.24 : 0.001);
        EXPECT_DOUBLE_EQ(a.scale, a.lit ? 0.9 : 1.0);
    }
    EXPECT_DOUBLE_EQ(look.center.fillOpacity, look.center.lit ? 0.26 : 0.1);
    EXPECT_DOUBLE_EQ(look.center.shadowOpacity, look.center.lit ? 0.0 : 0.2);
    EXPECT_DOUBLE_EQ(look.center.scale, look.center.lit ? 0.92 : 1.0);
    for (const auto* c : {&look.top, &look.bottom}) EXPECT_EQ(c->tone, c->bold ? Tone::primary : Tone::secondary);
    for (const auto* s : {&look.left, &look.right}) EXPECT_EQ(s->tone, s->bold ? Tone::primary : Tone::secondary);
    // The hints under the side titles stay the same in all states, also while the title itself
    // changes to "2× 播放" or "连退中".
    EXPECT_EQ(look.left.hint, "按住连退");
    EXPECT_EQ(look.right.hint, "按住 2×");
}

// The members are public because the timeline's actions are plain lambdas outside the class that
// reach into the fixture. The model belongs to the test alone, not to the shared controller.
class LooksTest : public UiTest {
public:
    std::shared_ptr<ConsoleModel> model = std::make_shared<ConsoleModel>();

    // What the arrow-key handling writes into the model (down, threshold, up).
    void holdDown(PadKey key) {
        // Leaves `holding` alone: passing the hold threshold is a separate event in the timelines,
        // so a press can also be followed without it.
        model->pressed = key;
        model->active = true;
        model->scheduleIdle();
    }
};

TEST_F(LooksTest, padAtRest) {
    PadLook look = padLook(*model);
    padInvariants(look);
    EXPECT_EQ(summary(look), "");
    // Compared in full because an empty summary says nothing about the words of plain captions. It
    // would also accept the two side titles swapped, hence the two checks that follow.
    EXPECT_EQ(look.top, (CaptionLook{"上一集", false, Tone::secondary}));
    EXPECT_EQ(look.bottom, (CaptionLook{"下一集", false, Tone::secondary}));
    EXPECT_EQ(look.left.title, "后退");
    EXPECT_EQ(look.right.title, "快进");
    for (const ArrowLook& a : look.arrows) EXPECT_EQ(a, (ArrowLook{false, 0.001, 1, false}));
}

// Times are seconds on the virtual clock, counted from the start of the test and not from the
// previous event.
struct Event {
    double time;
    std::function<void(LooksTest&)> action;
};
struct Probe {
    double time;
    std::string expected;
};
// Events and probes must both be in ascending time, since the test walks them once and never goes
// back; an event later than the last probe would not run. The name becomes part of the test's
// name, so GoogleTest needs it unique and made of letters, digits or underscores.
struct PadCase {
    const char* name;
    std::vector<Event> events;
    std::vector<Probe> probes;
};

class PadTimeline : public LooksTest, public ::testing::WithParamInterface<PadCase> {};

TEST_P(PadTimeline, showsTheModelAsItChanges) {
    const PadCase& c = GetParam();
    std::size_t next = 0;
    for (const Probe& probe : c.probes) {
        // With `<=`, an event at the very time of a probe runs before the look is taken. In
        // rightHeld the hold at 0.3 s already shows as "2× 播放*" in the probe at 0.3 s.
        while (next < c.events.size() && c.events[next].time <= probe.time) {
            // The clock stops at the event's own time before the action runs, so delays started by
            // it count from there. In leftHeld the first probe is at 0.31 s, yet the press happens
            // at 0 and the hold at 0.3 s.
            desk.advanceTo(c.events[next].time);
            c.events[next].action(*this);
            ++next;
        }
        // Lets whatever falls due between the last event and the probe happen before the look is
        // taken.
        desk.advanceTo(probe.time);
        PadLook look = padLook(*model);
        padInvariants(look);
        EXPECT_EQ(summary(look), probe.expected) << "at " << probe.time << " s";
    }
}

// The case table is built before a fixture exists, so these helpers return actions that keep the
// key by value and receive the fixture when they run.
auto tap(PadKey key) {
    return [key](LooksTest& t) { t.model->tap(key); };
}
auto press(PadKey key) {
    return [key](LooksTest& t) { t.holdDown(key); };
}
// Only this writes `holding`; a case without it, such as upHeld, stays a plain press however far
// the clock moves.
auto hold(PadKey key) {
    return [key](LooksTest& t) { t.model->holding = key; };
}
auto release(PadKey key) {
    return [key](LooksTest& t) { t.model->release(key); };
}

// Probes sit 0.01 s either side of a deadline: light ends at 0.12 s, so 0.11 is lit and 0.13 is
// not. After a release the caption stays for 0.6 s, so letting go at 0.2 s gives 0.79 and 0.81. In
// upThenDown the second tap at 0.05 s stays lit until 0.17 s, so the probe at 0.13 s proves that
// the end of the first tap's 0.12 s does not put it out.
INSTANTIATE_TEST_SUITE_P(
    Pad, PadTimeline,
    ::testing::Values(
        // The down arrow or a click on it: lit 0.12 s, caption bold 0.72 s.
        PadCase{
            "downTapped",
            {{0, tap(PadKey::down)}},
            {{0, "down:lit 下一集*"}, {0.11, "down:lit 下一集*"}, {0.13, "下一集*"}, {0.71, "下一集*"}, {0.73, ""}}},
        // Right held 1 s: ring from the start, "2× 播放" from 0.3 s, bold until 1.6 s.
        PadCase{"rightHeld",
                {{0, press(PadKey::right)}, {0.3, hold(PadKey::right)}, {1.0, release(PadKey::right)}},
                {{0, "right:lit right:ring 快进*"},
                 {0.29, "right:lit right:ring 快进*"},
                 {0.3, "right:lit right:ring 2× 播放*"},
                 {0.99, "right:lit right:ring 2× 播放*"},
                 {1.0, "快进*"},
                 {1.59, "快进*"},
                 {1.61, ""}}},
        // Left let go after 0.2 s: the ring goes at once, the title never changes.
        PadCase{"leftReleasedEarly",
                {{0, press(PadKey::left)}, {0.2, release(PadKey::left)}},
                {{0.1, "left:lit left:ring 后退*"}, {0.2, "后退*"}, {0.79, "后退*"}, {0.81, ""}}},
        PadCase{"leftHeld",
                {{0, press(PadKey::left)}, {0.3, hold(PadKey::left)}, {2.0, release(PadKey::left)}},
                {{0.31, "left:lit left:ring 连退中*"}, {2.0, "后退*"}}},
        // The centre lights for 0.12 s; no caption changes.
        PadCase{"playTapped", {{0, tap(PadKey::play)}}, {{0, "play:lit"}, {0.13, ""}}},
        // Up and down never ring, however long they are held.
        PadCase{"upHeld", {{0, press(PadKey::up)}}, {{0, "up:lit 上一集*"}, {2.0, "up:lit 上一集*"}}},
        // Clear screen has no element on the pad.
        PadCase{"cleanTapped", {{0, tap(PadKey::clearScreen)}}, {{0, ""}, {0.3, ""}}},
        // A tap of another key takes over the press; the first key never glows.
        PadCase{"upThenDown",
                {{0, tap(PadKey::up)}, {0.05, tap(PadKey::down)}},
                {{0.05, "down:lit 下一集*"}, {0.13, "down:lit 下一集*"}, {0.18, "下一集*"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- console

TEST_F(LooksTest, consoleFreshWithDefaultSettings) {
    // Needs the shared settings at their defaults when it starts. The tests below write to the
    // same object and do not put the values back themselves.
    ConsoleLook look = consoleLook(*model, Settings::shared());
    EXPECT_EQ(look, (ConsoleLook{1, 1, true, true, "· 红果短剧", Tone::secondary, true, 0.07, false}));
}

TEST_F(LooksTest, headerNamesTheProfilesApp) {
    Settings::shared().profile.name = "测试App";
    EXPECT_EQ(consoleLook(*model, Settings::shared()).appName, "· 测试App");
}

TEST_F(LooksTest, interceptionOffDimsThePadAndLetsTheMouseThrough) {
    Settings::shared().enabled = false;
    ConsoleLook look = consoleLook(*model, Settings::shared());
    EXPECT_DOUBLE_EQ(look.padOpacity, 0.35);
    EXPECT_FALSE(look.padTakesMouse);
    EXPECT_FALSE(look.switchOn);
    EXPECT_DOUBLE_EQ(look.cardOpacity, 1);  // the rest of the card stays usable
}

// The settings switch alone decides whether the button shows, and the list needs both switches.
// The button's fill follows only the model's switch: in the third case button and list are hidden,
// yet the fill is 0.2.
TEST_F(LooksTest, listFollowsBothSwitches) {
    struct Case {
        bool showSystemKeys, showSystem, button, list;
        double fill;
    };
    for (Case c : {Case{true, false, true, false, 0.07}, Case{true, true, true, true, 0.2},
                   Case{false, true, false, false, 0.2}, Case{false, false, false, false, 0.07}}) {
        // Both inputs are written in each round, so no case depends on the one before. On failure
        // the two flags print as digits, "01" for the third case.
        Settings::shared().showSystemKeys = c.showSystemKeys;
        model->showSystem = c.showSystem;
        ConsoleLook look = consoleLook(*model, Settings::shared());
        EXPECT_EQ(look.showListButton, c.button) << c.showSystemKeys << c.showSystem;
        EXPECT_EQ(look.showList, c.list) << c.showSystemKeys << c.showSystem;
        EXPECT_DOUBLE_EQ(look.listButtonFill, c.fill);
    }
}

// Clear screen has no element on the pad, so its glow shows on this button instead. It lasts as
// long as a tapped arrow's caption, 0.72 s, with a probe on either side.
TEST_F(LooksTest, cleanButtonGlowsWithTheKey) {
    model->tap(PadKey::clearScreen);
    EXPECT_EQ(consoleLook(*model, Settings::shared()).cleanTone, Tone::primary);
    desk.advanceTo(0.71);
    EXPECT_EQ(consoleLook(*model, Settings::shared()).cleanTone, Tone::primary);
    desk.advanceTo(0.73);
    EXPECT_EQ(consoleLook(*model, Settings::shared()).cleanTone, Tone::secondary);
}

TEST_F(LooksTest, idleCardDimsAndHoverBringsItBack) {
    model->tap(PadKey::down);
    desk.advanceTo(2.99);
    EXPECT_DOUBLE_EQ(consoleLook(*model, Settings::shared()).cardOpacity, 1);
    // The limit is inclusive: at exactly 3 s after the tap the card is already dim.
    desk.advanceTo(3.0);
    EXPECT_DOUBLE_EQ(consoleLook(*model, Settings::shared()).cardOpacity, 0.6);

    model->hover(true);
    EXPECT_DOUBLE_EQ(consoleLook(*model, Settings::shared()).cardOpacity, 1);
    desk.advanceTo(10);  // still over the card: never idle
    EXPECT_DOUBLE_EQ(consoleLook(*model, Settings::shared()).cardOpacity, 1);
    // Leaving the card starts a new full wait from that moment: 10 s plus 3 s makes 13 s, whatever
    // time had passed before the pointer came.
    model->hover(false);
    desk.advanceTo(12.99);
    EXPECT_DOUBLE_EQ(consoleLook(*model, Settings::shared()).cardOpacity, 1);
    desk.advanceTo(13.0);
    EXPECT_DOUBLE_EQ(consoleLook(*model, Settings::shared()).cardOpacity, 0.6);
}

// ------------------------------------------------------------- onboarding

TEST(OnboardingLooks, stepsTable) {
    using P = OnboardingLook::Picture;
    struct Case {
        int step;
        std::array<MarkLook, 3> marks;
        P picture;
        const char* title;
        const char* button;
        bool prominent;
    };
    // A mark is 22 wide for the current step and 8 otherwise, and it is on for steps reached so
    // far. Four steps share three marks, so the last step looks like step 2 here and differs in
    // picture, title and button.
    const MarkLook wideOn{22, true}, narrowOn{8, true}, narrowOff{8, false};
    for (const Case& c : {
             Case{0, {wideOn, narrowOff, narrowOff}, P::settingsRow, "打开「辅助功能」开关", "去打开", true},
             Case{1, {narrowOn, wideOn, narrowOff}, P::phone, "打开手机镜像", "打开手机镜像", true},
             Case{2, {narrowOn, narrowOn, wideOn}, P::swipeHint, "切到手机镜像，按一下 ↓", "跳过", false},
             Case{3, {narrowOn, narrowOn, wideOn}, P::checkmark, "可以开始刷剧了", "完成", true},
         }) {
        OnboardingLook look = onboardingLook(c.step);
        EXPECT_EQ(look.marks, c.marks) << "step " << c.step;
        EXPECT_EQ(look.picture, c.picture) << "step " << c.step;
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.button, c.button);
        EXPECT_EQ(look.prominent, c.prominent) << "step " << c.step;
    }
}

TEST(OnboardingLooks, aMissingMirroringProgramIsExplainedOnItsOwnStepOnly) {
    const std::string notice = onboardingLook(1, true).notice;
    // Looks only for the parts a user has to type or recognise, so the sentence around them can be
    // reworded freely.
    for (const char* what : {"scrcpy", "sudo apt install scrcpy", "scripts/run --demo"})
        EXPECT_NE(notice.find(what), std::string::npos) << what;
    EXPECT_TRUE(onboardingLook(1, false).notice.empty());
    EXPECT_TRUE(onboardingLook(2, true).notice.empty());  // running by now: nothing to explain
}

// Compares with the first and last steps rather than with literal texts, so the table above stays
// the one place to change when the wording does.
TEST(OnboardingLooks, outOfRangeStepsClamp) {
    EXPECT_EQ(onboardingLook(-1).title, onboardingLook(0).title);
    EXPECT_EQ(onboardingLook(9).title, onboardingLook(3).title);
    EXPECT_EQ(onboardingLook(9).marks, onboardingLook(3).marks);
}

// --- touch points -----------------------------------------------------------

std::string marksSummary(const std::vector<TouchMarkLook>& marks) {
    std::ostringstream out;
    for (const auto& m : marks) {
        // Indexed by the shape's number, so the names must follow the order of the enum. A spot
        // has no second point, and its `to` is left out below.
        static const char* shapes[] = {"spot", "line", "arrow"};
        out << shapes[static_cast<int>(m.shape)] << " " << m.label << " " << m.at.x << "," << m.at.y;
        if (m.shape != TouchMarkLook::Shape::spot) out << ">" << m.to.x << "," << m.to.y;
        // The closing sign is the label's side, where ">" stands for anything but above or below.
        // The same sign without a space before it separates a line's two ends.
        out << (m.side == TouchMarkLook::Side::above   ? " ^"
                : m.side == TouchMarkLook::Side::below ? " v"
                                                       : " >")
            << "\n";
    }
    return out.str();
}

// A touch coordinate is rounded to a pixel and the mark is put at that pixel's centre, half a
// point further. The seek arrows thus come out uneven: 180.5 − 41.68 = 138.82 gives 139.5, and
// 180.5 + 41.68 = 222.18 gives 222.5, which is 42 points to the left and 41 to the right of 181.5.
TEST(TouchPointsLook, eachMarkSitsOnThePixelItsTouchLandsOnWithItsLabel) {
    // A 360 × 800 picture half a pixel into the overlay, as between black bars.
    const platform::Rect picture{{0.5, 0}, {360, 800}};
    // play (180.5, 360) → pixel 181; clean (310.82, 729.6) → 311, 730; hold (306.5, 400) → 307.
    // The bar from x 14.9 to 331.7 at y 700.8; one seek: 5 / 38 of 0.88 of 360 = 41.68 either way from 180.5.
    // Swipes: x 180.5, up from 640 to 112, down from 160 to 688.
    EXPECT_EQ(marksSummary(touchPointsLook(AppProfile::builtIn(), picture)),
              "spot 播放/暂停 181.5,360.5 v\n"
              "spot 清屏 311.5,730.5 ^\n"
              "spot 长按倍速 307.5,400.5 v\n"
              "line 进度条 15.5,701.5>332.5,701.5 ^\n"
              "arrow -5秒 181.5,701.5>139.5,701.5 v\n"
              "arrow +5秒 181.5,701.5>222.5,701.5 v\n"
              "arrow 下一集 ↑ 181.5,640.5>181.5,112.5 >\n"
              "arrow 上一集 ↓ 181.5,160.5>181.5,688.5 >\n");
    // The swipes' labels sit beside their upper ends, clear of the controls their lower ends reach.
    const auto marks = touchPointsLook(AppProfile::builtIn(), picture);
    // Labels stand 12 points right of the swipe, 181.5 + 12 = 193.5. The upper end is the finish
    // of the upward swipe but the start of the downward one, so the height comes from a different
    // end in each.
    EXPECT_EQ(marks[6].labelAt, (platform::Point{193.5, 112.5}));
    EXPECT_EQ(marks[7].labelAt, (platform::Point{193.5, 160.5}));
}

TEST(TouchPointsLook, atTwoPixelsAPointTheMarksSitOnThePixelsNotOnWholePoints) {
    // play at 180.5 points: pixel 361, whose centre is 180.75 points; clean at 310.82: pixel 622, 311.25.
    const auto marks = touchPointsLook(AppProfile::builtIn(), {{0.5, 0}, {360, 800}}, 2);
    // Heights go the same way: 360 points is pixel 720, whose centre is 720.5 / 2 = 360.25. For
    // clean, 729.6 × 2 = 1459.2 is pixel 1459, and 1459.5 / 2 = 729.75.
    EXPECT_EQ(marks[0].at, (platform::Point{180.75, 360.25}));
    EXPECT_EQ(marks[1].at, (platform::Point{311.25, 729.75}));
}

TEST(TouchPointsLook, scrollSwipesShowWhereTheWheelTurnsAndSecondsFollowTheProfile) {
    AppProfile profile = AppProfile::builtIn();
    profile.swipeStyle = SwipeStyle::scroll;
    profile.seekSeconds = 2.5;
    const auto marks = touchPointsLook(profile, {{0, 0}, {400, 800}});
    // One wheel spot takes the place of the two swipe arrows, so eight marks become seven. This
    // must stop the test on failure, because the lines below index up to 6.
    ASSERT_EQ(marks.size(), 7u);
    EXPECT_EQ(marks[4].label, "-2.5秒");
    EXPECT_EQ(marks[5].label, "+2.5秒");
    EXPECT_EQ(marks[6].label, "滚轮翻集");
    EXPECT_EQ(marks[6].shape, TouchMarkLook::Shape::spot);
    EXPECT_EQ(marks[6].at, (platform::Point{200.5, 440.5}));
}

TEST(CalibrationLook, handlesSitOnTheirMarksPixelsAndAPressTakesTheNearestInReach) {
    AppProfile profile = AppProfile::builtIn();
    profile.swipeTravel = 0.5;  // too short: the end is to blame
    const platform::Rect picture{{0.5, 0}, {360, 800}};
    const auto handles = handlesLook(profile, picture, 2, Handle::hold);
    // Stops the test before the fixed indexes below are used. They rely on the order of the
    // handles: play first, the bar's left end at 4.
    ASSERT_EQ(handles.size(), std::size(allHandles));
    const auto marks = touchPointsLook(profile, picture, 2);
    EXPECT_EQ(handles[0].at, marks[0].at) << "play, on the pixel its mark and its touch share";
    EXPECT_EQ(handles[1].at, marks[1].at);
    for (const auto& h : handles) {
        // Broken and current are independent: the swipe's end is marked as broken although the
        // hold handle is the one being edited.
        EXPECT_EQ(h.broken, h.handle == Handle::swipeEnd) << h.label;
        EXPECT_EQ(h.current, h.handle == Handle::hold) << h.label;
        EXPECT_FALSE(h.label.empty());
    }
    const platform::Point play = handles[0].at;
    EXPECT_EQ(handleAt(handles, {play.x + 9, play.y - 9}), Handle::play);
    // The reach is exclusive: a press exactly handleReach away takes nothing, while 9 across and 9
    // up, about 12.7 points in a straight line, still counts.
    EXPECT_EQ(handleAt(handles, {play.x + handleReach, play.y}), std::nullopt);
    // The bar's left end and its line lie on one line: the nearer wins.
    const platform::Point left = handles[4].at;
    EXPECT_EQ(handleAt(handles, {left.x + 3, left.y}), Handle::barLeft);

    profile.swipeStyle = SwipeStyle::scroll;  // no path, no swipe handles
    EXPECT_EQ(handlesLook(profile, picture, 1, Handle::play).size(), std::size(allHandles) - 2);

    // The bar lies on the picture, its buttons inside it in order, and says what "试一下" tries.
    const auto bar = calibrationBarLook(picture, Handle::hold);
    EXPECT_GE(bar.bar.minX(), picture.minX());
    EXPECT_LE(bar.bar.maxX(), picture.maxX());
    // Starts at 1 because each button is compared with the one to its left. The strict comparison
    // also rules out buttons that merely touch.
    for (std::size_t i = 1; i < bar.buttonRects.size(); ++i)
        EXPECT_GT(bar.buttonRects[i].minX(), bar.buttonRects[i - 1].maxX());
    EXPECT_EQ(bar.labels, (std::array<std::string, 3>{"试一下", "保存", "取消"}));
    EXPECT_NE(bar.hint.find("长按倍速"), std::string::npos);
}

// Text needs a contrast of at least 3 : 1 to read; the pad's side hints had 1.9–2.3.
double luminance(const QColor& c) {
    // The WCAG relative luminance, 0 for black and 1 for white. The weights hold for linear light,
    // so the sRGB encoding is undone first: a channel at 0.5 counts as about 0.21.
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}
QColor over(const QColor& ink, const QColor& ground) {
    // Contrast is defined for the colours the eye gets, so translucent ink is first blended with
    // what lies under it. The ground is taken as opaque and its own alpha is ignored.
    const double a = ink.alphaF();
    return QColor::fromRgbF(static_cast<float>(ink.redF() * a + ground.redF() * (1 - a)),
                            static_cast<float>(ink.greenF() * a + ground.greenF() * (1 - a)),
                            static_cast<float>(ink.blueF() * a + ground.blueF() * (1 - a)));
}

TEST(PaletteContrast, thePadsHintsReadOnTheCardInBothPalettes) {
    for (const Palette& p : {Palette::light(), Palette::darkPalette()}) {
        SCOPED_TRACE(p.dark ? "dark" : "light");
        // Built from the three channels alone, which drops the backdrop's alpha: the check is made
        // against the card's own colour, not against a desktop showing through.
        const QColor card(p.backdrop.red(), p.backdrop.green(), p.backdrop.blue());
        const double a = luminance(over(p.hint, card)), b = luminance(card);
        // Putting the lighter of the two on top lets one formula serve dark ink on light and light
        // ink on dark. A card at 1.0 with a hint at 0.3 gives 1.05 / 0.35 = 3, just enough.
        EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 3.0);
        // Still quieter than the caption above it.
        const double caption = luminance(over(p.secondary, card));
        // Measured as distance from the card's luminance, since the caption is darker than the
        // card in one palette and may be lighter in the other.
        EXPECT_GT(std::abs(caption - b), std::abs(a - b));
    }
}

}  // namespace
}  // namespace zembrin::ui::testing
